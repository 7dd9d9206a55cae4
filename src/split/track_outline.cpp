#include "split/track_outline.h"

namespace split {

void TrackOutline::add(const TrackPoint& point) {
  if (last_off_stride_) kept_.pop_back();  // no longer the last
  if (kept_.size() == most_points) {
    // Points at even multiples of the stride stay; they are every other one kept.
    std::size_t staying = 0;
    for (std::size_t i = 0; i < kept_.size(); i += 2) kept_[staying++] = kept_[i];
    kept_.resize(staying);
    stride_ *= 2;
  }
  last_off_stride_ = given_ % stride_ != 0;
  ++given_;
  kept_.push_back(point);
}

}  // namespace split
