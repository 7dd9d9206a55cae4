// Start-up: the window, the application on it, and the event loop.
#include <iostream>

#include "QuillmereApp.h"
#include "tcl_interp.h"

int main() {
  try {
    TclInterp tcl;
    tcl.call({"option", "add", "*font", "MalgunGothic 9"});
    QuillmereApp app(tcl, ".");
    tcl.run_event_loop();
  } catch (const std::exception& e) {
    std::cerr << "quillmere: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
