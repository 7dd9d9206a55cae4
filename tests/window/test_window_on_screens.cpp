// The window on screens of their own (X servers this test starts), whose desktop panels
// leave a work area smaller than the screen: at 200 % the window and its buttons lie within
// the work area, with no window manager and under one that frames the window.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <sys/prctl.h>

#include "app_fixture.h"
#include "gpx_sources.h"

// After GoogleTest, whose templates use names that Xlib defines as macros.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// An X server with one screen of `size` ("1366x768") for the rest of the test's process,
// with a work area set on its root window as a window manager sets it, or left to one.
class OwnScreen {
 public:
  OwnScreen(const std::string& size, long x, long y, long width, long height) : OwnScreen(size) {
    if (name_.empty()) return;
    Display* display = XOpenDisplay(name_.c_str());
    const long area[] = {x, y, width, height};
    XChangeProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_WORKAREA", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(area), 4);
    XCloseDisplay(display);
  }
  explicit OwnScreen(const std::string& size) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);  // Tk ends a program whose display goes: it goes with the test
      const std::string fd = std::to_string(ready[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", (size + "x24").c_str(), "-nolisten", "tcp", "-noreset",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ready[1]);
    // -noreset: a work area set outlives the connection that sets it.
    // The server writes its display's number once it takes connections.
    char number[16] = {};
    for (std::size_t got = 0; got < sizeof number - 1 && read(ready[0], number + got, 1) == 1 && number[got] != '\n';) ++got;
    close(ready[0]);
    if (number[0] == '\0') return;
    name_ = ":" + std::string(number, std::strlen(number) - (number[std::strlen(number) - 1] == '\n'));
  }
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// openbox on `screen`, with margins that leave the work area (x, y, width, height) as a
// panel would, from the time it has set that work area on.
class WindowManager {
 public:
  WindowManager(const std::string& screen, const std::filesystem::path& config, long x, long y, long width, long height)
      : display_(XOpenDisplay(screen.c_str())) {
    std::ofstream(config) << "<openbox_config xmlns=\"http://openbox.org/3.4/rc\"><margins><top>" << y
                          << "</top><left>" << x << "</left><bottom>"
                          << DisplayHeight(display_, DefaultScreen(display_)) - y - height << "</bottom><right>"
                          << DisplayWidth(display_, DefaultScreen(display_)) - x - width
                          << "</right></margins></openbox_config>\n";
    const Window root = DefaultRootWindow(display_);
    XSelectInput(display_, root, PropertyChangeMask);
    XSync(display_, False);  // watching before the manager starts
    if (fork() == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      setenv("DISPLAY", screen.c_str(), 1);
      execlp("openbox", "openbox", "--config-file", config.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    const Atom work_area = XInternAtom(display_, "_NET_WORKAREA", False);
    for (XEvent event; XNextEvent(display_, &event) == 0;) {
      if (event.type == PropertyNotify && event.xproperty.atom == work_area) break;
    }
    Atom type;
    int format;
    unsigned long length, remaining;
    unsigned char* property = nullptr;
    XGetWindowProperty(display_, root, work_area, 0, 4, False, XA_CARDINAL, &type, &format, &length, &remaining,
                       &property);
    for (unsigned long i = 0; i < length; ++i) work_area_.push_back(reinterpret_cast<const long*>(property)[i]);
    if (property) XFree(property);
  }
  // The work area it set.
  const std::vector<long>& work_area() const { return work_area_; }
  ~WindowManager() { XCloseDisplay(display_); }
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  // Returns once the manager has handled every request made of it before: it answers a
  // request to change the state of `client` after them, with the state as a property on it
  // (here to take away a state the window has not).
  void handle_what_is_asked(Window client) {
    const Atom state = XInternAtom(display_, "_NET_WM_STATE", False);
    XSelectInput(display_, client, PropertyChangeMask);
    XSync(display_, False);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = client;
    request.xclient.message_type = state;
    request.xclient.format = 32;
    request.xclient.data.l[0] = 0;  // remove
    request.xclient.data.l[1] = static_cast<long>(XInternAtom(display_, "_NET_WM_STATE_DEMANDS_ATTENTION", False));
    request.xclient.data.l[3] = 1;  // from a program
    XSendEvent(display_, DefaultRootWindow(display_), False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    for (XEvent event; XNextEvent(display_, &event) == 0;) {
      if (event.type == PropertyNotify && event.xproperty.window == client && event.xproperty.atom == state) break;
    }
  }
  // Where the window `window` (a frame) lies on the screen: x, y, width, height.
  std::vector<int> place_of(Window window) {
    Window root, child;
    int x, y;
    unsigned width, height, border, depth;
    XGetGeometry(display_, window, &root, &x, &y, &width, &height, &border, &depth);
    XTranslateCoordinates(display_, window, root, 0, 0, &x, &y, &child);
    return {x, y, static_cast<int>(width + 2 * border), static_cast<int>(height + 2 * border)};
  }
  // The window that the manager manages for the toplevel whose own window is `inner`.
  Window managed_of(Window inner) {
    Window root, parent, *children;
    unsigned count;
    XQueryTree(display_, inner, &root, &parent, &children, &count);
    if (children) XFree(children);
    return parent;  // Tk's wrapper
  }

 private:
  Display* display_;
  std::vector<long> work_area_;
};

class WindowOnScreensTest : public AppTest {
 protected:
  // The window, at 200 %, on `screen`, with a list of 20 tracks shown.
  void open_window_on(const std::string& screen) {
    std::string body;
    for (int i = 1; i <= 20; ++i) body += track("Ride " + std::to_string(i), "<trkseg><trkpt lat='1' lon='2'/></trkseg>");
    write_file(temp / "many.gpx", gpx(body));
    app.reset();
    tcl->eval("foreach w [winfo children .] { destroy $w }");
    tcl->call({"toplevel", ".elsewhere", "-screen", screen});
    // The window measures its fonts on the main window's display: it is scaled alike, so
    // that they are measured as they are drawn.
    for (const char* window : {".", ".elsewhere"}) {
      tcl->call({"tk", "scaling", "-displayof", window, std::to_string(2.0 * 96 / 72)});
    }
    app = std::make_unique<QuillmereApp>(*tcl, ".elsewhere");
    tcl->call({"update"});
    answer_dialog("tk_getOpenFile", (temp / "many.gpx").string());
    tcl->call({app->browse_file_btn, "invoke"});
    while (!app->track_list.lists((temp / "many.gpx").string())) tcl->handle_one_event();
    tcl->call({"update"});
  }
  int number(std::initializer_list<std::string_view> words) { return std::stoi(tcl->call(words)); }
  // Every button whole, and with the window, within the work area.
  void expect_within(long x, long y, long width, long height) {
    for (const std::string& w : {std::string(".elsewhere"), app->browse_file_btn, app->browse_dir_btn,
                                 app->track_list.all_btn, app->track_list.none_btn, app->open_folder_btn,
                                 app->pieces_box, app->name_fields_btn, app->split_btn, app->exit_btn}) {
      const int left = number({"winfo", "rootx", w}), top = number({"winfo", "rooty", w});
      EXPECT_GE(left, x) << w;
      EXPECT_GE(top, y) << w;
      EXPECT_LE(left + number({"winfo", "width", w}), x + width) << w;
      EXPECT_LE(top + number({"winfo", "height", w}), y + height) << w;
      if (w != ".elsewhere") {
        EXPECT_LE(number({"winfo", "reqwidth", w}), number({"winfo", "width", w})) << w;
        EXPECT_LE(number({"winfo", "reqheight", w}), number({"winfo", "height", w})) << w;
      }
    }
  }
};

TEST_F(WindowOnScreensTest, TheWindowLiesWithinTheWorkAreaAt200Percent) {
  // A panel along the top and the left, and a task bar along the bottom. A screen of 200 %
  // as made (3840 by 2160) holds the window as it opens, with its rows; a 1920 by 1040
  // work area holds the list and the log at their fewest lines; the smallest has not the
  // room for them, and they give it up, not the buttons.
  struct Case { const char* size; long x, y, width, height; int rows; };
  for (const Case& c : {Case{"1366x768", 40, 30, 1326, 738, 0}, Case{"1920x1080", 0, 0, 1920, 1040, 5},
                        Case{"3840x2160", 0, 0, 3840, 2100, 8}}) {
    SCOPED_TRACE(c.size);
    OwnScreen screen(c.size, c.x, c.y, c.width, c.height);
    ASSERT_FALSE(screen.name().empty()) << "Xvfb did not start";
    open_window_on(screen.name());
    // No window manager draws a frame here: the window is all there is of it.
    expect_within(c.x, c.y, c.width, c.height);
    if (c.rows > 0) {
      EXPECT_GE(rows_whole_in_view(), c.rows);
      EXPECT_GE(log_lines_shown(), 5);
    }
  }
}

TEST_F(WindowOnScreensTest, UnderAWindowManagerTheFramedWindowLiesWithinTheWorkAreaAt200Percent) {
  if (std::system("command -v openbox >/dev/null") != 0) GTEST_SKIP() << "openbox is not installed";
  struct Case { const char* size; long x, y, width, height; };
  for (const Case& c : {Case{"1366x768", 40, 30, 1326, 698}, Case{"1920x1080", 0, 0, 1920, 1040}}) {
    SCOPED_TRACE(c.size);
    OwnScreen screen(c.size);
    ASSERT_FALSE(screen.name().empty()) << "Xvfb did not start";
    WindowManager manager(screen.name(), temp / "openbox.xml", c.x, c.y, c.width, c.height);
    ASSERT_EQ(manager.work_area(), (std::vector<long>{c.x, c.y, c.width, c.height}));
    open_window_on(screen.name());
    // The manager frames the window and places it; the window then sizes itself to what
    // the list needs, and the manager answers that too.
    const Window wrapper = manager.managed_of(std::stoul(tcl->call({"winfo", "id", ".elsewhere"}), nullptr, 16));
    std::vector<int> frame, before;
    for (int round = 0; round < 10 && (before.empty() || frame != before); ++round) {
      before = frame;
      manager.handle_what_is_asked(wrapper);
      tcl->call({"update"});
      frame = manager.place_of(std::stoul(tcl->call({"wm", "frame", ".elsewhere"}), nullptr, 16));
    }
    ASSERT_EQ(frame, before) << "the window still moves";
    EXPECT_NE(tcl->call({"wm", "frame", ".elsewhere"}), tcl->call({"format", "0x%x", std::to_string(wrapper)}))
        << "the manager does not frame the window";
    EXPECT_GE(frame[0], c.x);
    EXPECT_GE(frame[1], c.y);
    EXPECT_LE(frame[0] + frame[2], c.x + c.width);
    EXPECT_LE(frame[1] + frame[3], c.y + c.height);
    expect_within(c.x, c.y, c.width, c.height);
  }
}

}  // namespace
