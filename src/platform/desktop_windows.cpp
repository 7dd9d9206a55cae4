// The window's dealings with the Windows desktop: Explorer, dropped files, the end of the
// session and the box that tells of a failed start.
#include "platform/desktop.h"

#include <thread>

#include "platform/files.h"
#include "platform/temporaries.h"
#include "platform/windows_common.h"

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

namespace platform {

std::optional<std::pair<int, int>> frame_size(const std::string&, const std::string&) { return std::nullopt; }

void open_in_file_manager(const std::filesystem::path& folder, std::function<void()> failed) {
  // Explorer takes no \\?\ path: a folder past 260 characters is shown through its short
  // name, where the volume keeps short names.
  std::wstring shown = folder.native();
  if (shown.size() >= MAX_PATH) {
    const std::wstring full = extended(folder);
    std::wstring short_name(GetShortPathNameW(full.c_str(), nullptr, 0), L'\0');
    short_name.resize(GetShortPathNameW(full.c_str(), short_name.data(), static_cast<DWORD>(short_name.size())));
    if (short_name.rfind(L"\\\\?\\UNC\\", 0) == 0) short_name = L"\\" + short_name.substr(7);
    else if (short_name.rfind(L"\\\\?\\", 0) == 0) short_name = short_name.substr(4);
    shown = short_name;
  }
  if (shown.empty() || shown.size() >= MAX_PATH) return failed();
  // The shell may take its time to answer; the window does not wait for it.
  std::thread([shown, failed = std::move(failed)] {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const auto result =
        reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"explore", shown.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (SUCCEEDED(com)) CoUninitialize();
    if (result <= 32) failed();
  }).detach();
}

namespace {

LRESULT CALLBACK take_dropped_files(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                    DWORD_PTR dropped) {
  if (message != WM_DROPFILES) return DefSubclassProc(window, message, wparam, lparam);
  const auto drop = reinterpret_cast<HDROP>(wparam);
  std::vector<std::string> paths;
  for (UINT i = 0, count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0); i < count; ++i) {
    std::wstring path(DragQueryFileW(drop, i, nullptr, 0), L'\0');
    DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size() + 1));
    paths.push_back(path_to_utf8(path));
  }
  DragFinish(drop);
  (*reinterpret_cast<std::function<void(const std::vector<std::string>&)>*>(dropped))(paths);
  return 0;
}

}  // namespace

FileDrops::FileDrops(const std::string& window_id, std::function<void(const std::vector<std::string>&)> dropped)
    : window_(reinterpret_cast<HWND>(std::stoull(window_id, nullptr, 16))), dropped_(std::move(dropped)) {
  SetWindowSubclass(static_cast<HWND>(window_), take_dropped_files, 0, reinterpret_cast<DWORD_PTR>(&dropped_));
  DragAcceptFiles(static_cast<HWND>(window_), TRUE);
}

FileDrops::~FileDrops() {
  if (!IsWindow(static_cast<HWND>(window_))) return;
  DragAcceptFiles(static_cast<HWND>(window_), FALSE);
  RemoveWindowSubclass(static_cast<HWND>(window_), take_dropped_files, 0);
}

namespace {

LRESULT CALLBACK remove_at_session_end(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR) {
  // Once Windows says the session ends, the process may be ended at any moment after.
  if (message == WM_ENDSESSION && wparam) remove_live_temporaries();
  return DefSubclassProc(window, message, wparam, lparam);
}

}  // namespace

SessionEnd::SessionEnd(const std::string& frame_id)
    : window_(reinterpret_cast<HWND>(std::stoull(frame_id, nullptr, 16))) {
  SetWindowSubclass(static_cast<HWND>(window_), remove_at_session_end, 0, 0);
}

SessionEnd::~SessionEnd() {
  if (IsWindow(static_cast<HWND>(window_))) RemoveWindowSubclass(static_cast<HWND>(window_), remove_at_session_end, 0);
}

WorkArea work_area(const std::string&) {
  WorkArea area;
  RECT rect{};
  if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &rect, 0)) {
    area = {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
  } else {
    area.width = GetSystemMetrics(SM_CXSCREEN);
    area.height = GetSystemMetrics(SM_CYSCREEN);
  }
  // The frame of a top-level window around an inside of no size.
  RECT frame{};
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  area.frame_width = frame.right - frame.left;
  area.frame_height = frame.bottom - frame.top;
  return area;
}

void leave_a_deleted_working_folder() {}

void show_start_failure(const std::string& message) {
  MessageBoxW(nullptr, utf16(message).c_str(), L"Quillmere", MB_OK | MB_ICONERROR);
}

}  // namespace platform
