#include "split/track_outline.h"

namespace split {

void OutlineBuilder::add(const TrackPoint& point, std::uint64_t at, std::uint64_t gap) {
  std::vector<TrackPoint>& kept = outline_.kept_;
  if (last_off_stride_) kept.pop_back();  // no longer the last
  // A point too near the last one counted stands only as the last point, until another comes.
  const bool counted = kept.empty() || at - counted_at_ >= gap;
  if (counted && kept.size() == TrackOutline::most_points) {
    // Points at even multiples of the stride stay; they are every other one kept.
    std::size_t staying = 0;
    for (std::size_t i = 0; i < kept.size(); i += 2) kept[staying++] = kept[i];
    kept.resize(staying);
    stride_ *= 2;
  }
  last_off_stride_ = !counted || given_ % stride_ != 0;
  if (counted) {
    counted_at_ = at;
    ++given_;
  }
  kept.push_back(point);
}

}  // namespace split
