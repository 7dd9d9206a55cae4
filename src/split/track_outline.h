// A track's points as far as a picture of it needs them: at most a fixed number, spread
// evenly over the whole track however long it is, so that a list of many long tracks keeps
// its memory flat.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace split {

// Single precision is about a metre on the ground, finer than any picture of a track.
struct TrackPoint {
  float latitude = 0, longitude = 0;  // in degrees
  float elevation = NAN;              // in metres; NaN where the point has none
  float distance = 0;                 // along the track from its first point, in metres
};

class TrackOutline {
 public:
  static constexpr std::size_t most_points = 512;

  // Takes the next point of the track. The points kept are every `stride_`-th one, first
  // included, and the last one given; when they would be too many, every other one goes.
  void add(const TrackPoint& point);
  // The track has ended: it gives back the room kept for more points.
  void end() { kept_.shrink_to_fit(); }
  const std::vector<TrackPoint>& points() const { return kept_; }

 private:
  std::vector<TrackPoint> kept_;
  bool last_off_stride_ = false;  // whether kept_.back() is there only as the last point
  std::uint64_t given_ = 0, stride_ = 1;
};

}  // namespace split
