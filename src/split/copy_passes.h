// The second pass over a source, in one of two ways that write the same files under the same
// names and report the same results in the same order.
#pragma once

#include <functional>
#include <string>

#include "platform/files.h"
#include "split/output_files.h"
#include "split/progress.h"
#include "split/source_survey.h"
#include "split/track_copier.h"
#include "xml/prefix_registry.h"

namespace split {

struct CopyJob {
  const platform::SourceFile& source;  // read at given offsets by every thread
  const SourceSummary& summary;
  const std::vector<bool>& chosen;  // whether each track is written; the others are not read where that can be
  OutputFolder& folder;  // where each track's temporary file is made
  const xml::PrefixRegistry& registry;
  unsigned threads;  // that copy tracks apart side by side, the calling thread among them
  // All three run on the calling thread: each track's output in document order, the
  // keeping of the window after each buffer of the source, and whatever waits for a
  // moment when the thread has nothing to read (it waits for the other threads).
  std::function<void(std::size_t track, TrackOutput)> on_output;
  std::function<void()> between_chunks;
  std::function<void()> while_idle;
  // Asked after each buffer on every thread; true ends the copy with Stopped.
  std::function<bool()> stop_requested;
  // Runs on the thread that read a chosen track, once its output is complete and before it
  // is handed on; a throw fails the track as a failure of its read does.
  std::function<void(std::size_t track)> track_read;
};

// One read of the whole source that copies every track on the way.
void copy_in_one_read(const CopyJob& job);

// Reads each track on its own, with the source's bytes before and after it, on the job's
// threads, so that tracks are parsed side by side; a helper thread that cannot start
// leaves its tracks to the others, and a thread whose track runs out of memory beside the
// others' gives it back and takes no more: once the others are done, the calling thread
// reads what was given back alone.
// Only for a summary whose tracks stand alone. A failure of one track's read is thrown
// once the tracks before it are handed on; what later tracks wrote meanwhile is never
// handed on, as a single read would not have reached them.
void copy_tracks_apart(const CopyJob& job);

}  // namespace split
