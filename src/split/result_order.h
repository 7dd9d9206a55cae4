// Outputs of tracks' files, which may be done in any order, handed on in document order.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "split/output_files.h"

namespace split {

class ResultOrder {
 public:
  explicit ResultOrder(std::size_t files) : results_(files) {}

  struct Ready {
    std::size_t file;
    TrackOutput output;
  };

  void add(std::size_t file, TrackOutput output) { results_.at(file) = std::move(output); }

  // Moves out every output whose earlier ones have all been taken, in document order.
  std::vector<Ready> take_ready() {
    std::vector<Ready> ready;
    while (next_ < results_.size() && results_[next_]) {
      ready.push_back({next_, std::move(*results_[next_])});
      results_[next_++].reset();
    }
    return ready;
  }

  // After a stop, when the files not yet done never will be: every output still held, in
  // document order.
  std::vector<Ready> take_all() {
    std::vector<Ready> done;
    for (; next_ < results_.size(); ++next_) {
      if (results_[next_]) done.push_back({next_, std::move(*results_[next_])});
      results_[next_].reset();
    }
    return done;
  }

 private:
  std::vector<std::optional<TrackOutput>> results_;
  std::size_t next_ = 0;
};

}  // namespace split
