// A track's points as far as a picture of it needs them: at most a fixed number, spread
// evenly over the whole track however long it is, and fewer where the source holds many
// tracks, so that a list of many long tracks keeps its memory flat.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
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
  // What the outlines of one source keep together, beside the first and the last point of
  // each track: a point is kept only a source's size / this many bytes after the last one.
  static constexpr std::uint64_t most_points_of_a_source = 1 << 20;

  // The bytes there must be between two points kept of a source of `source_bytes`.
  static std::uint64_t bytes_between_points(std::uint64_t source_bytes) {
    return source_bytes / most_points_of_a_source;
  }

  const std::vector<TrackPoint>& points() const { return kept_; }
  // The points, to be kept elsewhere; the outline is left empty.
  std::vector<TrackPoint> take_points() { return std::move(kept_); }

 private:
  friend class OutlineBuilder;
  std::vector<TrackPoint> kept_;
};

// Builds a track's outline as its points come. What that needs beside the points is kept
// only while the track is read, not with each track of a list of 100,000.
class OutlineBuilder {
 public:
  // Takes the next point of the track, which ends at byte `at` of the source. Of the points
  // counted, each at least `gap` bytes after the one counted before, those kept are every
  // `stride_`-th, the first included, and the last point given; when they would be too
  // many, every other one goes.
  void add(const TrackPoint& point, std::uint64_t at, std::uint64_t gap);
  // The outline of the points given, without the room kept for more.
  TrackOutline end() {
    outline_.kept_.shrink_to_fit();
    return std::move(outline_);
  }

 private:
  TrackOutline outline_;
  bool last_off_stride_ = false;  // whether the last point kept is there only as the last point
  std::uint64_t given_ = 0, stride_ = 1;  // points counted, and the step between those kept
  std::uint64_t counted_at_ = 0;          // where the last point counted ends
};

}  // namespace split
