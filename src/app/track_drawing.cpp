#include "app/track_drawing.h"

#include <algorithm>
#include <cmath>

#include "app/texts.h"

namespace {

constexpr double earth_radius = 6371000;  // metres, as the lengths in the list are measured
constexpr double radians_per_degree = 3.14159265358979323846 / 180;
// A track smaller than this on the ground is drawn as if it were this large, so a track of
// one place is a dot and not a division by nothing.
constexpr double least_extent = 10;  // metres
// The profile's share of the canvas's height, where there is one.
constexpr double profile_share = 0.3;
// The scale bar is at most this share of the shape's box.
constexpr double scale_share = 1.0 / 3;

}  // namespace

double round_scale_distance(double most) {
  double best = 1;
  for (double power = 1; power <= most; power *= 10) {
    for (double step : {1.0, 2.0, 5.0}) {
      if (step * power <= most) best = step * power;
    }
  }
  return best;
}

std::optional<TrackDrawing> draw_track(const std::vector<split::TrackPoint>& points, double width, double height,
                                       double margin) {
  if (points.empty()) return std::nullopt;
  TrackDrawing drawing;
  const bool has_profile =
      std::any_of(points.begin(), points.end(), [](const split::TrackPoint& p) { return !std::isnan(p.elevation); });
  const double shape_height = has_profile ? height * (1 - profile_share) : height;
  // The scale bar and its label take a margin's height under the shape.
  drawing.shape_box = {margin, margin, width - margin, shape_height - 2 * margin};

  // Equirectangular at the track's mean latitude: true to scale across so small an area.
  double latitudes = 0;
  for (const split::TrackPoint& p : points) latitudes += p.latitude;
  const double across = std::cos(latitudes / points.size() * radians_per_degree);
  // Longitudes east of the first point's, so that a track across the 180th meridian is
  // drawn whole: no track goes half round the earth.
  auto ground = [&](const split::TrackPoint& p) {
    double east = p.longitude - points.front().longitude;
    east -= 360 * std::floor((east + 180) / 360);
    return CanvasPoint{east * radians_per_degree * earth_radius * across, p.latitude * radians_per_degree * earth_radius};
  };
  CanvasPoint least = ground(points.front()), most = least;
  for (const split::TrackPoint& p : points) {
    const CanvasPoint g = ground(p);
    least = {std::min(least.x, g.x), std::min(least.y, g.y)};
    most = {std::max(most.x, g.x), std::max(most.y, g.y)};
  }
  const CanvasBox& box = drawing.shape_box;
  const double box_width = std::max(box.right - box.left, 1.0), box_height = std::max(box.bottom - box.top, 1.0);
  const double pixels_per_metre = std::min(box_width / std::max(most.x - least.x, least_extent),
                                           box_height / std::max(most.y - least.y, least_extent));
  const CanvasPoint centre{(least.x + most.x) / 2, (least.y + most.y) / 2};
  for (const split::TrackPoint& p : points) {
    const CanvasPoint g = ground(p);
    drawing.shape.push_back({(box.left + box.right) / 2 + (g.x - centre.x) * pixels_per_metre,
                             (box.top + box.bottom) / 2 - (g.y - centre.y) * pixels_per_metre});
  }
  drawing.start = drawing.shape.front();
  drawing.end = drawing.shape.back();

  drawing.scale_metres = round_scale_distance(box_width * scale_share / pixels_per_metre);
  drawing.scale_label = texts::scale_distance(drawing.scale_metres);
  const double bar_y = box.bottom + margin;
  drawing.scale_left = {box.left, bar_y};
  drawing.scale_right = {box.left + drawing.scale_metres * pixels_per_metre, bar_y};

  if (!has_profile) return drawing;
  drawing.profile_box = {margin, shape_height, width - margin, height - margin};
  double first = 0, last = 0, lowest = 0, highest = 0;
  bool seen = false;
  for (const split::TrackPoint& p : points) {
    if (std::isnan(p.elevation)) continue;
    if (!seen) first = p.distance, lowest = highest = p.elevation;
    seen = true;
    last = p.distance;
    lowest = std::min<double>(lowest, p.elevation);
    highest = std::max<double>(highest, p.elevation);
  }
  const CanvasBox& profile = drawing.profile_box;
  for (const split::TrackPoint& p : points) {
    if (std::isnan(p.elevation)) continue;
    const double along = last > first ? (p.distance - first) / (last - first) : 0;
    const double up = highest > lowest ? (p.elevation - lowest) / (highest - lowest) : 0.5;
    drawing.profile.push_back({profile.left + along * (profile.right - profile.left),
                               profile.bottom - up * (profile.bottom - profile.top)});
  }
  return drawing;
}
