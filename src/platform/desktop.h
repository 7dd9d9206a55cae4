// What the window asks of the desktop around it.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// While it lives, Windows ending the session (log off, shut down) removes the live
// temporaries first: the top-level window `frame_id` (as Tk's "wm frame" gives it) is told.
// Elsewhere it does nothing: the signals that end a session are handled already.
class SessionEnd {
 public:
  explicit SessionEnd(const std::string& frame_id);
  ~SessionEnd();
  SessionEnd(const SessionEnd&) = delete;
  SessionEnd& operator=(const SessionEnd&) = delete;

 private:
  void* window_ = nullptr;
};

// Shows `folder` in the desktop's file manager (Explorer on Windows, xdg-open elsewhere)
// without waiting for it. When no file manager could show it, `failed` runs, at once or
// later on a thread of its own.
void open_in_file_manager(const std::filesystem::path& folder, std::function<void()> failed);

// Files dropped from the desktop's file manager on a window, where the platform hands them
// to the program itself: on Windows. Elsewhere TkDND delivers them through Tcl, and this
// does nothing. While it lives, `dropped` gets the UTF-8 paths of each drop on the window
// `window_id` (as Tk's "winfo id" gives it) or any window inside it, on the thread that runs
// the windows.
class FileDrops {
 public:
  FileDrops(const std::string& window_id, std::function<void(const std::vector<std::string>&)> dropped);
  ~FileDrops();
  FileDrops(const FileDrops&) = delete;
  FileDrops& operator=(const FileDrops&) = delete;

 private:
  void* window_ = nullptr;
  std::function<void(const std::vector<std::string>&)> dropped_;
};

// The part of the screen that windows may take, without the desktop's panels and task bar,
// in pixels from the screen's top left; and what a window's frame adds to its inside, as far
// as it is known before the window is shown (else 0). On X: the _NET_WORKAREA of the current
// desktop where a window manager sets one, else the whole screen, of the display `screen` (as
// Tk's "winfo screen" gives it); on Windows: the work area of the main screen.
struct WorkArea {
  int x = 0, y = 0, width = 0, height = 0;
  int frame_width = 0, frame_height = 0;
};
WorkArea work_area(const std::string& screen);
// The width and height of a shown window's frame `frame` (Tk's "wm frame") on `screen`,
// its edges included, where the frame is a window of the window manager's to measure (X,
// whose managers give frames a bottom edge of their own); nothing on Windows, whose frames
// are as wide at the bottom as at the sides.
std::optional<std::pair<int, int>> frame_size(const std::string& screen, const std::string& frame);

// Makes the home folder (without one, the file system's root) the working folder when the
// one the program was started in is gone (a terminal left in a folder since deleted): Tcl
// finds its own scripts through the working folder, Tk's choosers open in it, and the
// destination entry starts with it. Windows removes no folder that a program works in.
void leave_a_deleted_working_folder();

// Tells the person who started the program why it could not start: in a message box on
// Windows, where the program has no console, on the standard error stream elsewhere.
void show_start_failure(const std::string& message);

}  // namespace platform
