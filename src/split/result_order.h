// Outputs of tracks, which may be done in any order, handed on in document order.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "split/output_files.h"

namespace split {

class ResultOrder {
 public:
  explicit ResultOrder(std::size_t tracks) : results_(tracks) {}

  void add(std::size_t track, TrackOutput output) { results_.at(track) = std::move(output); }

  // Moves out every output whose earlier ones have all been taken, in document order.
  std::vector<TrackOutput> take_ready() {
    std::vector<TrackOutput> ready;
    while (next_ < results_.size() && results_[next_]) {
      ready.push_back(std::move(*results_[next_]));
      results_[next_++].reset();
    }
    return ready;
  }

 private:
  std::vector<std::optional<TrackOutput>> results_;
  std::size_t next_ = 0;
};

}  // namespace split
