// Start-up: the window, the application on it, and the event loop; and the end, which waits
// for no run that the window stopped waiting for.
#include <chrono>
#include <cstdlib>
#include <future>
#include <system_error>
#include <thread>
#include <vector>

#include "app/QuillmereApp.h"
#include "app/background_run.h"
#include "app/command_line.h"
#include "platform/console.h"
#include "platform/desktop.h"
#include "platform/limits.h"
#include "platform/temporaries.h"
#include "tcl/tcl_interp.h"
#include "app/texts.h"

namespace {

// Once the window has closed, how long a run that it stopped waiting for may still take to
// end by itself, and then how long the removal of the files it left may take: with the
// second that the window waited for the run to hear the stop, the process ends within two
// seconds of closing.
constexpr auto longest_wait_for_abandoned_runs = std::chrono::milliseconds(400);
constexpr auto longest_wait_for_their_files = std::chrono::milliseconds(200);

// A run that the window stopped waiting for is held in a call that does not return (its
// source or its folder stopped answering). Given a moment, it ends by itself, removing its
// working files, if the call returns meanwhile. Past that, the files it left are removed as
// an ending by a signal removes them, and the process ends at once: it waits neither for the
// run's thread, nor for the static destructors (which would meet what that thread holds),
// nor for a removal that hangs on a folder that does not answer. What is left behind is for
// a later run's sweep.
void end_without_abandoned_runs() {
  if (BackgroundRun::abandoned_works_end_within(longest_wait_for_abandoned_runs)) return;
  std::promise<void> removal;
  std::future<void> removed = removal.get_future();
  try {
    std::thread([removal = std::move(removal)]() mutable {
      platform::remove_live_temporaries();
      removal.set_value();
    }).detach();
    removed.wait_for(longest_wait_for_their_files);
  } catch (const std::system_error&) {
    // No thread to be had: the files are left for the next run's sweep.
  }
  std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  platform::give_back_large_blocks();
  // A command or an option runs the command line, without a window; on Windows that is
  // quillmere-cli.exe, and the window program opens its window whatever it is given. Files
  // alone ("Open with", a file manager) open the window with them.
  const std::vector<std::string> arguments = platform::arguments(argc, argv);
  if (!arguments.empty() && platform::window_program_has_console && !names_files_only(arguments)) {
    return run_command_line(platform::program_name(argc, argv), arguments);
  }
  platform::leave_a_deleted_working_folder();
  try {
    TclInterp tcl;
    tcl.call({"option", "add", "*font", "MalgunGothic 9"});
    QuillmereApp app(tcl, ".");
    app.open_files(arguments);
    tcl.run_event_loop();
  } catch (const TclStartFailure& e) {
    platform::show_start_failure(texts::cannot_start(texts::tk_not_started(e.what())));
    return 1;
  } catch (const std::exception& e) {
    platform::show_start_failure(texts::cannot_start(e.what()));
    return 1;
  }
  end_without_abandoned_runs();
  return 0;
}
