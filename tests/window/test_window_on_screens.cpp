// The window on screens of their own (X servers this test starts), whose desktop panels
// leave a work area smaller than the screen: at 200 % the window and its buttons lie within
// the work area.
#include <csignal>
#include <cstring>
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

// An X server with one screen of `size` ("1366x768"), and a work area set on its root
// window as a window manager sets it, for the rest of the test's process.
class OwnScreen {
 public:
  OwnScreen(const std::string& size, long x, long y, long width, long height) {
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
    // -noreset: the work area set below outlives the connection that sets it.
  // The server writes its display's number once it takes connections.
    char number[16] = {};
    for (std::size_t got = 0; got < sizeof number - 1 && read(ready[0], number + got, 1) == 1 && number[got] != '\n';) ++got;
    close(ready[0]);
    if (number[0] == '\0') return;
    name_ = ":" + std::string(number, std::strlen(number) - (number[std::strlen(number) - 1] == '\n'));
    Display* display = XOpenDisplay(name_.c_str());
    const long area[] = {x, y, width, height};
    XChangeProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_WORKAREA", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(area), 4);
    XCloseDisplay(display);
  }
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

using WindowOnScreensTest = AppTest;

TEST_F(WindowOnScreensTest, TheWindowLiesWithinTheWorkAreaAt200Percent) {
  std::string body;
  for (int i = 1; i <= 20; ++i) body += track("Ride " + std::to_string(i), "<trkseg><trkpt lat='1' lon='2'/></trkseg>");
  write_file(temp / "many.gpx", gpx(body));
  auto number = [&](std::initializer_list<std::string_view> words) { return std::stoi(tcl->call(words)); };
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
    app.reset();
    tcl->eval("foreach w [winfo children .] { destroy $w }");
    tcl->call({"toplevel", ".elsewhere", "-screen", screen.name()});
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

    // No window manager draws a frame here (none is installed): the window is all there is
    // of it.
    for (const std::string& w : {std::string(".elsewhere"), app->browse_file_btn, app->browse_dir_btn,
                                 app->track_list.all_btn, app->track_list.none_btn, app->open_folder_btn,
                                 app->date_names_btn, app->split_btn, app->exit_btn}) {
      const int left = number({"winfo", "rootx", w}), top = number({"winfo", "rooty", w});
      EXPECT_GE(left, c.x) << w;
      EXPECT_GE(top, c.y) << w;
      EXPECT_LE(left + number({"winfo", "width", w}), c.x + c.width) << w;
      EXPECT_LE(top + number({"winfo", "height", w}), c.y + c.height) << w;
      if (w != ".elsewhere") {
        EXPECT_LE(number({"winfo", "reqwidth", w}), number({"winfo", "width", w})) << w;
        EXPECT_LE(number({"winfo", "reqheight", w}), number({"winfo", "height", w})) << w;
      }
    }
    if (c.rows > 0) {
      EXPECT_GE(rows_whole_in_view(), c.rows);
      EXPECT_GE(log_lines_shown(), 5);
    }
  }
}

}  // namespace
