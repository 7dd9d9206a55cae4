// What a split tells of its progress, and how it ends when it is asked to stop.
#pragma once

#include <cstdint>
#include <stdexcept>

namespace split {

// How far a split has come: the check of the source by bytes read, then the copy by the
// bytes of the tracks done.
struct Progress {
  bool saving = false;        // false while the source is checked, true once tracks are copied
  double share = 0;           // of the whole split, from 0 to 1; it never goes back
  std::uint64_t done = 0;     // checking: bytes of the source read; saving: tracks done
  std::uint64_t total = 0;    // checking: bytes of the source; saving: tracks
};

// Thrown out of split_source when the listener asked it to stop. Files of tracks not yet
// reported are removed; the files reported written stay.
class Stopped : public std::runtime_error {
 public:
  Stopped() : std::runtime_error("the split was stopped") {}
};

}  // namespace split
