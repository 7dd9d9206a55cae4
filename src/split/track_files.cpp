/*
 * Numbers files by running totals over the tracks, kept only when some track has pieces.
 */
#include "split/track_files.h"

#include <algorithm>

namespace split {

TrackFiles::TrackFiles(const std::vector<TrackSummary>& tracks) : tracks_(tracks.size()) {
  if (std::none_of(tracks.begin(), tracks.end(), [](const TrackSummary& track) { return track.pieces() != nullptr; })) {
    return;
  }
  first_.reserve(tracks.size() + 1);
  std::size_t file = 0;
  for (const TrackSummary& track : tracks) {
    first_.push_back(file);
    file += track.pieces() ? track.pieces()->size() : 1;
  }
  first_.push_back(file);
}

std::size_t TrackFiles::track_of(std::size_t file) const {
  if (first_.empty()) return file;
  // With first_ {0, 3, 4}, file 2 stops at the 3, index 1, and so is track 0's.
  return static_cast<std::size_t>(std::upper_bound(first_.begin(), first_.end(), file) - first_.begin()) - 1;
}

}  // namespace split
