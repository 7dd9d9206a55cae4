// The files of a split's tracks, numbered in document order: one for each track, or one for
// each track piece of a track that the survey cut in several.
#pragma once

#include <cstddef>
#include <vector>

#include "split/source_survey.h"

namespace split {

class TrackFiles {
 public:
  explicit TrackFiles(const std::vector<TrackSummary>& tracks);

  std::size_t size() const { return first_.empty() ? tracks_ : first_.back(); }
  // The files of `track` are first(track) up to, not including, end(track).
  std::size_t first(std::size_t track) const { return first_.empty() ? track : first_[track]; }
  std::size_t end(std::size_t track) const { return first_.empty() ? track + 1 : first_[track + 1]; }
  std::size_t track_of(std::size_t file) const;
  // The file's piece among its track's, from 0.
  std::size_t piece_of(std::size_t file) const { return file - first(track_of(file)); }

 private:
  std::size_t tracks_;
  // Each track's first file, and the count of files after them; empty where every track is
  // one file, as it is where no track is cut.
  std::vector<std::size_t> first_;
};

}  // namespace split
