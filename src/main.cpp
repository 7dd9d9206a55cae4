// Start-up: the window, the application on it, and the event loop.
#include "QuillmereApp.h"
#include "platform.h"
#include "tcl_interp.h"

int main() {
  try {
    TclInterp tcl;
    tcl.call({"option", "add", "*font", "MalgunGothic 9"});
    QuillmereApp app(tcl, ".");
    tcl.run_event_loop();
  } catch (const std::exception& e) {
    platform::show_start_failure(std::string("퀼미어를 시작할 수 없습니다:\n") + e.what());
    return 1;
  }
  return 0;
}
