#include "app/track_picture.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "app/track_drawing.h"

namespace {

// A coordinate in whole pixels, written the same in every locale.
std::string pixel(double at) { return std::to_string(std::lround(at)); }

// A Tcl list of the points' coordinates, as the canvas takes them.
std::string coordinates(const std::vector<CanvasPoint>& points) {
  std::string list;
  for (const CanvasPoint& p : points) list += pixel(p.x) + ' ' + pixel(p.y) + ' ';
  return list;
}

}  // namespace

void TrackPicture::build() {
  // As large as a few rows of the list's font, so it grows with the scaling.
  const int line = std::stoi(tcl_.call({"font", "metrics", "TkDefaultFont", "-linespace"}));
  tcl_.call({"canvas", canvas, "-width", std::to_string(14 * line), "-height", std::to_string(6 * line),
             "-background", "white", "-highlightthickness", "0"});
  redraw_ = std::make_unique<TclCommand>(tcl_.define_command("::quillmere::redraw_track_picture", [this] { draw(); }));
  tcl_.call({"bind", canvas, "<Configure>", "::quillmere::redraw_track_picture"});
}

void TrackPicture::show(std::vector<split::TrackPoint> points) {
  points_ = std::move(points);
  draw();
}

void TrackPicture::draw() {
  tcl_.call({canvas, "delete", "all"});
  // Before the canvas is first shown it has only the size it asks for.
  auto size = [&](const char* actual, const char* asked) {
    return std::max(std::stoi(tcl_.call({"winfo", actual, canvas})), std::stoi(tcl_.call({"winfo", asked, canvas})));
  };
  const int width = size("width", "reqwidth"), height = size("height", "reqheight");
  const int line = std::stoi(tcl_.call({"font", "metrics", "TkDefaultFont", "-linespace"}));
  const std::optional<TrackDrawing> drawing = draw_track(points_, width, height, line / 2);
  if (!drawing) return;
  // Lines and dots grow with the scaling, as the font does.
  const std::string thick = std::to_string(std::max(2, line / 8)), thin = std::to_string(std::max(1, line / 15));
  // The start's dot is the larger, so that a loop's end, drawn over it, leaves it a ring.
  auto mark = [&](const CanvasPoint& at, const char* tag, const char* colour, double r) {
    tcl_.call({canvas, "create", "oval", pixel(at.x - r), pixel(at.y - r), pixel(at.x + r), pixel(at.y + r), "-fill",
               colour, "-outline", "", "-tags", tag});
  };
  if (drawing->shape.size() > 1) {
    tcl_.call({canvas, "create", "line", coordinates(drawing->shape), "-fill", "#1f5fbf", "-width", thick, "-tags",
               "shape"});
  }
  const double dot = std::max(3, line / 5);
  mark(drawing->start, "start", "#2e8b3d", std::round(1.6 * dot));
  mark(drawing->end, "end", "#c62828", dot);
  tcl_.call({canvas, "create", "line", coordinates({drawing->scale_left, drawing->scale_right}), "-width", thick,
             "-tags", "scale"});
  tcl_.call({canvas, "create", "text", pixel(drawing->scale_right.x + line / 3), pixel(drawing->scale_right.y),
             "-text", drawing->scale_label, "-anchor", "w", "-font", "TkSmallCaptionFont", "-tags", "scale"});
  if (drawing->profile.size() > 1) {
    const CanvasBox& box = drawing->profile_box;
    tcl_.call({canvas, "create", "rectangle", pixel(box.left), pixel(box.top), pixel(box.right), pixel(box.bottom),
               "-outline", "gray75", "-tags", "profile"});
    tcl_.call({canvas, "create", "line", coordinates(drawing->profile), "-fill", "#6d4c41", "-width", thin,
               "-tags", "profile"});
  }
}
