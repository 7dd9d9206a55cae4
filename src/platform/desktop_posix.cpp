// The window's dealings with a POSIX desktop: xdg-open shows folders, a deleted working
// folder gives way to the home folder, the X server tells the work area; TkDND delivers drops and signals end sessions, so
// those two need nothing here.
#include "platform/desktop.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

extern char** environ;

namespace platform {

WorkArea work_area(const std::string& screen) {
  WorkArea area;
  Display* display = XOpenDisplay(screen.c_str());
  if (!display) return area;
  const int number = DefaultScreen(display);
  area.width = DisplayWidth(display, number);
  area.height = DisplayHeight(display, number);
  // The root window's property `name` as 32-bit numbers, which Xlib hands over as longs.
  auto numbers = [&](const char* name) {
    std::vector<long> values;
    Atom type;
    int format;
    unsigned long count, remaining;
    unsigned char* property = nullptr;
    if (XGetWindowProperty(display, RootWindow(display, number), XInternAtom(display, name, False), 0, 1024, False,
                           XA_CARDINAL, &type, &format, &count, &remaining, &property) == Success &&
        property && format == 32) {
      const long* items = reinterpret_cast<const long*>(property);
      values.assign(items, items + count);
    }
    if (property) XFree(property);
    return values;
  };
  // x, y, width and height for each desktop.
  const std::vector<long> areas = numbers("_NET_WORKAREA"), current = numbers("_NET_CURRENT_DESKTOP");
  const std::size_t desktop = current.empty() ? 0 : static_cast<std::size_t>(current[0]);
  if (areas.size() >= 4 * (desktop + 1) && areas[4 * desktop + 2] > 0 && areas[4 * desktop + 3] > 0) {
    area.x = static_cast<int>(areas[4 * desktop]);
    area.y = static_cast<int>(areas[4 * desktop + 1]);
    area.width = static_cast<int>(areas[4 * desktop + 2]);
    area.height = static_cast<int>(areas[4 * desktop + 3]);
  }
  XCloseDisplay(display);
  return area;
}

std::optional<std::pair<int, int>> frame_size(const std::string& screen, const std::string& frame) {
  Display* display = XOpenDisplay(screen.c_str());
  if (!display) return std::nullopt;
  Window root;
  int x, y;
  unsigned width, height, border, depth;
  std::optional<std::pair<int, int>> size;
  if (XGetGeometry(display, std::stoul(frame, nullptr, 16), &root, &x, &y, &width, &height, &border, &depth)) {
    size.emplace(static_cast<int>(width + 2 * border), static_cast<int>(height + 2 * border));
  }
  XCloseDisplay(display);
  return size;
}

void open_in_file_manager(const std::filesystem::path& folder, std::function<void()> failed) {
  // The folder is one word of its own: no shell ever reads it.
  const std::string path = folder.string();
  char* const arguments[] = {const_cast<char*>("xdg-open"), const_cast<char*>(path.c_str()), nullptr};
  pid_t child = 0;
  if (::posix_spawnp(&child, "xdg-open", nullptr, nullptr, arguments, environ) != 0) return failed();
  // xdg-open answers whether a file manager took the folder by its exit status.
  std::thread([child, failed = std::move(failed)] {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failed();
  }).detach();
}

FileDrops::FileDrops(const std::string&, std::function<void(const std::vector<std::string>&)>) {}

FileDrops::~FileDrops() = default;

SessionEnd::SessionEnd(const std::string&) {}

SessionEnd::~SessionEnd() = default;

void leave_a_deleted_working_folder() {
  std::error_code gone;
  if (!std::filesystem::current_path(gone).empty() && !gone) return;
  const char* home = std::getenv("HOME");
  if (!home || ::chdir(home) != 0) (void)::chdir("/");
}

void show_start_failure(const std::string& message) { std::fprintf(stderr, "quillmere: %s\n", message.c_str()); }

}  // namespace platform
