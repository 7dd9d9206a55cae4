// Start-up: the window, the application on it, and the event loop.
#include "QuillmereApp.h"
#include "platform.h"
#include "tcl_interp.h"
#include "texts.h"

int main() {
  try {
    TclInterp tcl;
    tcl.call({"option", "add", "*font", "MalgunGothic 9"});
    QuillmereApp app(tcl, ".");
    tcl.run_event_loop();
  } catch (const std::exception& e) {
    platform::show_start_failure(texts::cannot_start(e.what()));
    return 1;
  }
  return 0;
}
