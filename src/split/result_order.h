// Results of tracks, which may be done in any order, handed on in document order.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "split/track_copier.h"

namespace split {

class ResultOrder {
 public:
  explicit ResultOrder(std::size_t tracks) : results_(tracks) {}

  void add(std::size_t track, TrackResult result) { results_.at(track) = std::move(result); }

  // Moves out the results of the tracks after `track`, which will never be ready.
  std::vector<TrackResult> take_after(std::size_t track) {
    std::vector<TrackResult> later;
    for (std::size_t i = track + 1; i < results_.size(); ++i) {
      if (results_[i]) later.push_back(std::move(*results_[i]));
      results_[i].reset();
    }
    return later;
  }

  // Moves out every result whose earlier ones have all been taken, in document order.
  std::vector<TrackResult> take_ready() {
    std::vector<TrackResult> ready;
    while (next_ < results_.size() && results_[next_]) {
      ready.push_back(std::move(*results_[next_]));
      results_[next_++].reset();
    }
    return ready;
  }

 private:
  std::vector<std::optional<TrackResult>> results_;
  std::size_t next_ = 0;
};

}  // namespace split
