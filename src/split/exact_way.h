// The exact way of copying tracks: on one thread, every event of the source through the
// writer, into a file per track. It copies what a survey of the source has learned the
// tracks are: all of them in one read of the whole source, or, after the fast way, those
// whose files that way could not make right, each read again alone.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "split/output_files.h"
#include "split/progress.h"
#include "split/source_survey.h"
#include "split/track_files.h"
#include "split/track_copier.h"
#include "xml/prefix_registry.h"

namespace split {

struct CopyJob {
  const platform::SourceFile& source;
  const SourceSummary& summary;
  const TrackFiles& files;  // of the summary's tracks
  const std::vector<bool>& chosen;  // whether each file is written; tracks of none are not read where that can be
  OutputFolder& folder;  // where each track's temporary file is made
  const xml::PrefixRegistry& registry;
  // Each file's output in document order (none for a file not chosen), and the keeping
  // of the window after each buffer of the source.
  std::function<void(std::size_t file, TrackOutput)> on_output;
  std::function<void()> between_chunks;
  // Asked after each buffer; true ends the copy with Stopped.
  std::function<bool()> stop_requested;
  // Runs once a chosen file's output is complete and before it is handed on, with its
  // track; a throw fails the track as a failure of its read does.
  std::function<void(std::size_t track)> track_read;
};

// One read of the whole document that copies every chosen track on the way.
void copy_in_one_read(const CopyJob& job);

// Reads each chosen track alone, with the source's bytes before and after it, one after
// the other. Only for a summary whose tracks stand alone. A failure of one track's read is
// thrown once the tracks before it are handed on.
void copy_tracks_again(const CopyJob& job);

}  // namespace split
