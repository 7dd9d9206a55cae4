// The outputs of tracks, waiting in document order to be named in batches: writing a batch
// through to the disk costs about as much as writing one file through. A batch is named
// once it holds enough bytes that its flush costs little beside them, when the copy has
// nothing else to do, once it has stopped growing for a few buffers of the source, and at
// the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "split/output_files.h"

namespace split {

class BatchNaming {
 public:
  // `before_naming` runs before each batch is named and may throw to name none; `named` gets
  // each track's result in document order.
  using Named = std::function<void(std::size_t track, const TrackResult& result)>;
  BatchNaming(OutputFolder& folder, std::function<void()> before_naming, Named named)
      : folder_(folder), before_naming_(std::move(before_naming)), named_(std::move(named)) {}

  void add(std::size_t track, TrackOutput output, std::string stem);
  // Adds an output once the copy is over: the batches are then as large as a stop allows.
  void add_after_copy(std::size_t track, TrackOutput output, std::string stem);
  // After each buffer of the source that the copy reads.
  void buffer_read();
  // Names what waits, and reports every track named since the last report.
  void name_waiting();
  // Removes every file this naming has named, reported or not: the run must leave none.
  void remove_named();

 private:
  // Gives names to what waits; reported later.
  void rename_waiting();

  OutputFolder& folder_;
  std::function<void()> before_naming_;
  Named named_;
  std::vector<FinishedTrack> waiting_;
  std::vector<std::size_t> waiting_tracks_;
  std::uint64_t waiting_bytes_ = 0;
  // Named but not yet kept and reported: once the copy is over, the names of many batches
  // are kept with one flush of the folder.
  std::vector<TrackResult> named_results_;
  std::vector<std::size_t> named_tracks_;
  // Every file named so far, each name ended by a NUL, which no name holds: a string of
  // its own for each of 100,000 would cost more than twice as much.
  std::string given_names_;
  unsigned buffers_waited_ = 0;
};

}  // namespace split
