// The window's room: how large it opens at the display's scaling, where it lies within the
// screen's work area with its frame, and what the list and the log keep when it is small.
#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "app/QuillmereApp.h"
#include "app/scaled_lengths.h"
#include "platform/desktop.h"

namespace {

// What the list and the log keep when the window is at its smallest: the buttons never
// give up room, these two do.
constexpr int least_list_rows = 5, least_log_lines = 5;

}  // namespace

void QuillmereApp::share_room() {
  // The list and the log share what room there is beyond what they ask, and give up what is
  // missing, each down to its fewest lines; but the log gives up its lines first while it
  // has lines to spare, so that the list keeps its rows.
  TclInterp& t = tcl_;
  if (t.call({"grid", "info", track_list_frame}).empty()) {
    t.call({"grid", "rowconfigure", main_frame, "4", "-weight", "0"});
    return;
  }
  const int missing = height_of(main_frame) - std::stoi(t.call({"winfo", "height", main_frame}));
  const bool log_gives_alone = missing > 0 && missing <= height_in_grid(log_frame) - least_height_of_log();
  t.call({"grid", "rowconfigure", main_frame, "4", "-weight", log_gives_alone ? "0" : "1"});
}

int QuillmereApp::height_of(const std::string& widget) { return std::stoi(tcl_.call({"winfo", "reqheight", widget})); }

int QuillmereApp::width_of(const std::string& widget) { return std::stoi(tcl_.call({"winfo", "reqwidth", widget})); }

int QuillmereApp::height_in_grid(const std::string& widget) {
  // A row's least size holds the padding above and below what is in it, too.
  const std::vector<std::string> pady =
      tcl_.list_elements(tcl_.call({"dict", "get", tcl_.call({"grid", "info", widget}), "-pady"}));
  return height_of(widget) + std::stoi(pady.front()) + std::stoi(pady.back());
}

int QuillmereApp::least_height_of_log() {
  const int line = std::stoi(tcl_.call({"font", "metrics", tcl_.call({log_area, "cget", "-font"}), "-linespace"}));
  return height_in_grid(log_frame) - (std::stoi(tcl_.call({log_area, "cget", "-height"})) - least_log_lines) * line;
}

int QuillmereApp::least_height_of_list() {
  tcl_.call({"update", "idletasks"});
  const int row = std::stoi(tcl_.call({style, "lookup", "Treeview", "-rowheight"}));
  return height_in_grid(track_list_frame) -
         (std::stoi(tcl_.call({track_list.tree, "cget", "-height"})) - least_list_rows) * row;
}

std::string QuillmereApp::fit(int at_96_dpi, int requested, int largest) {
  return std::to_string(std::min(std::max(scaled(tcl_, root, at_96_dpi), requested), largest));
}

void QuillmereApp::size_window() {
  // 650×550 is the window at 96 dpi. Fonts are drawn larger at a higher scaling (150 %,
  // 200 %), so the window grows with them, never smaller than its widgets ask nor larger
  // than the screen's work area.
  TclInterp& t = tcl_;
  t.call({"update", "idletasks"});
  place_window(std::stoi(fit(650, width_of(root), INT_MAX)), std::stoi(fit(550, height_of(root), INT_MAX)));
  set_least_size();
  // Once shown, the window's frame is known: the window is fitted again with it.
  t.call({"bind", root, "<Map>", "if {\"%W\" eq \"" + root + "\"} ::quillmere::place_window"});
}

void QuillmereApp::place_window(int width, int height) {
  // The window and its frame lie within the work area: as large as asked where it has room,
  // else as large as it is, and moved into it.
  TclInterp& t = tcl_;
  const platform::WorkArea area = platform::work_area(t.call({"winfo", "screen", root}));
  int frame_width = area.frame_width, frame_height = area.frame_height;
  // Width, height, x and y of the window as it is now.
  const std::vector<std::string> now = t.list_elements(t.call({"split", t.call({"wm", "geometry", root}), "x+"}));
  const bool shown = t.call({"winfo", "ismapped", root}) == "1";
  if (shown) {
    // The frame as drawn: the window's position is its frame's; the frame's bottom edge is
    // taken as wide as its sides.
    const int side = std::stoi(t.call({"winfo", "rootx", root})) - std::stoi(now[2]);
    frame_width = 2 * side;
    frame_height = std::stoi(t.call({"winfo", "rooty", root})) - std::stoi(now[3]) + side;
    // Where the frame can be measured, its bottom edge is what it is.
    if (const auto frame = platform::frame_size(t.call({"winfo", "screen", root}), t.call({"wm", "frame", root}))) {
      frame_width = frame->first - std::stoi(t.call({"winfo", "width", root}));
      frame_height = frame->second - std::stoi(t.call({"winfo", "height", root}));
    }
  }
  const int most_width = area.width - frame_width, most_height = area.height - frame_height;
  t.call({"wm", "maxsize", root, std::to_string(most_width), std::to_string(most_height)});
  width = std::min(width, most_width);
  height = std::min(height, most_height);
  auto into = [](int at, int size, int start, int length) { return std::clamp(at, start, std::max(start, start + length - size)); };
  t.call({"wm", "geometry", root,
          std::to_string(width) + "x" + std::to_string(height) + "+" +
              std::to_string(into(std::stoi(now[2]), width + frame_width, area.x, area.width)) + "+" +
              std::to_string(into(std::stoi(now[3]), height + frame_height, area.y, area.height))});
}

void QuillmereApp::set_least_size() {
  // At least 600×500 at 96 dpi, and the room the widgets need with the log, and the list
  // where it is shown, at their fewest lines; where the screen's work area has less room
  // than that, the list and the log give up what is missing between them.
  TclInterp& t = tcl_;
  t.call({"update", "idletasks"});
  const std::vector<std::string> largest = t.list_elements(t.call({"wm", "maxsize", root}));
  const bool list_shown = !t.call({"grid", "info", track_list_frame}).empty();
  const int log = least_height_of_log(), list = list_shown ? least_height_of_list() : 0;
  const int spare = height_in_grid(log_frame) - log + (list_shown ? height_in_grid(track_list_frame) - list : 0);
  const int least = height_of(root) - spare, missing = std::max(0, least - std::stoi(largest[1]));
  const int list_gives = missing * list / (list + log);
  t.call({"grid", "rowconfigure", main_frame, "4", "-minsize", std::to_string(std::max(0, list - list_gives))});
  t.call({"grid", "rowconfigure", main_frame, "5", "-minsize", std::to_string(std::max(0, log - (missing - list_gives)))});
  t.call({"wm", "minsize", root, fit(600, width_of(root), std::stoi(largest[0])), fit(500, least, std::stoi(largest[1]))});
}

void QuillmereApp::make_room() {
  // The list takes its rows' room, and its picture's, from the window, not from the log: the
  // window grows as far as the work area lets it, and never shrinks for it.
  TclInterp& t = tcl_;
  t.call({"update", "idletasks"});
  const std::vector<std::string> size = t.list_elements(t.call({"split", t.call({"wm", "geometry", root}), "x+"}));
  const int width = std::stoi(size[0]), height = std::stoi(size[1]);
  if (width < width_of(root) || height < height_of(root)) {
    place_window(std::max(width, width_of(root)), std::max(height, height_of(root)));
  }
}
