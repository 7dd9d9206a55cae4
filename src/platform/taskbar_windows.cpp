// The bar on the task-bar button, through the shell's ITaskbarList3 on the window's thread.
#include "platform/taskbar.h"

#include "platform/windows_common.h"

#include <objbase.h>
#include <shobjidl.h>

namespace platform {

namespace {

TBPFLAG flag_of(TaskbarState state) {
  switch (state) {
    case TaskbarState::normal: return TBPF_NORMAL;
    case TaskbarState::paused: return TBPF_PAUSED;
    case TaskbarState::error: return TBPF_ERROR;
    case TaskbarState::none: break;
  }
  return TBPF_NOPROGRESS;
}

}  // namespace

TaskbarProgress::TaskbarProgress(const std::string& frame_id)
    : window_(reinterpret_cast<HWND>(std::stoull(frame_id, nullptr, 16))) {
  // The thread may have COM already, in another model: it serves the task bar all the same.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  com_started_ = SUCCEEDED(com);
  ITaskbarList3* list = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                 reinterpret_cast<void**>(&list)))) {
    if (SUCCEEDED(list->HrInit())) {
      list_ = list;
    } else {
      list->Release();
    }
  }
}

TaskbarProgress::~TaskbarProgress() {
  if (list_) static_cast<ITaskbarList3*>(list_)->Release();
  if (com_started_) CoUninitialize();
}

void TaskbarProgress::show(TaskbarState state, std::optional<int> percent) {
  if (!list_) return;  // a shell without a task bar, as on a server without a desktop
  auto* list = static_cast<ITaskbarList3*>(list_);
  const HWND window = static_cast<HWND>(window_);
  list->SetProgressState(window, flag_of(state));
  if (percent && state != TaskbarState::none) list->SetProgressValue(window, static_cast<ULONGLONG>(*percent), 100);
}

}  // namespace platform
