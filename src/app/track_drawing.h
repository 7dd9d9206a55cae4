// Where a picture of a track puts its lines, in a canvas's pixels: the track's shape seen
// from above, north up, with a scale bar, and below it the track's elevation against the
// distance along it. Nothing here knows the toolkit that draws it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "split/track_outline.h"

struct CanvasPoint {
  double x = 0, y = 0;
};

struct CanvasBox {
  double left = 0, top = 0, right = 0, bottom = 0;
};

struct TrackDrawing {
  CanvasBox shape_box;  // the shape lies centred in this, as large as it fits
  std::vector<CanvasPoint> shape;
  CanvasPoint start, end;
  // A bar as long on the canvas as `scale_metres` on the ground, with its label.
  CanvasPoint scale_left, scale_right;
  double scale_metres = 0;
  std::string scale_label;
  // Empty where no point has an elevation; the lowest point on the box's bottom, the
  // highest on its top, the first and last of them on its sides.
  CanvasBox profile_box;
  std::vector<CanvasPoint> profile;
};

// The longest of 1, 2 and 5 times a power of ten metres that is no longer than `most`,
// and a metre at the least.
double round_scale_distance(double most);

// The picture of `points` on a canvas `width` by `height` with `margin` all around; nothing
// where there are no points.
std::optional<TrackDrawing> draw_track(const std::vector<split::TrackPoint>& points, double width, double height,
                                       double margin);
