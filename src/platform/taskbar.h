// How far a long job has come, on the program's button in the task bar.
#pragma once

#include <optional>
#include <string>

namespace platform {

enum class TaskbarState {
  none,    // no bar
  normal,  // at work
  paused,  // asked to stop, not yet stopped
  error,   // failed
};

// The bar on the task-bar button of the top-level window `frame_id` (as Tk's "wm frame"
// gives it), through Windows' ITaskbarList3; where Windows has none, and on other systems,
// whose desktops share no such place, it shows nothing.
class TaskbarProgress {
 public:
  explicit TaskbarProgress(const std::string& frame_id);
  ~TaskbarProgress();
  TaskbarProgress(const TaskbarProgress&) = delete;
  TaskbarProgress& operator=(const TaskbarProgress&) = delete;

  // The bar's state, and with `percent` (0 to 100) how far it is filled; without, it stays
  // filled as it was.
  void show(TaskbarState state, std::optional<int> percent);

 private:
  void* window_ = nullptr;
  void* list_ = nullptr;  // the task bar's ITaskbarList3
  bool com_started_ = false;
};

}  // namespace platform
