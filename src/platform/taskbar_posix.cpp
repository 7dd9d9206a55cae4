// The desktops of X share no place on a panel for a program's progress: the window's own bar
// is the one shown.
#include "platform/taskbar.h"

namespace platform {

TaskbarProgress::TaskbarProgress(const std::string&) {}

TaskbarProgress::~TaskbarProgress() = default;

void TaskbarProgress::show(TaskbarState, std::optional<int>) {}

}  // namespace platform
