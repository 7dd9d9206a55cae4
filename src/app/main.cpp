// Start-up: the window, the application on it, and the event loop.
#include "app/QuillmereApp.h"
#include "app/command_line.h"
#include "platform/console.h"
#include "platform/desktop.h"
#include "tcl/tcl_interp.h"
#include "app/texts.h"

int main(int argc, char** argv) {
  // With arguments, the split runs from the command line, without a window; on Windows that
  // is quillmere-cli.exe, and the window program opens its window whatever it is given
  // ("Open with" passes a file).
  if (argc > 1 && platform::window_program_has_console) return run_command_line(platform::arguments(argc, argv));
  platform::leave_a_deleted_working_folder();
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
