// Start-up: the window, the application on it, and the event loop.
#include "app/QuillmereApp.h"
#include "platform/desktop.h"
#include "tcl/tcl_interp.h"
#include "app/texts.h"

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
