// The fast way's one read of a source. The source is cut into pieces that each hold whole
// children of its root, found from the bytes alone; the pieces are parsed side by side,
// each surveying its part and writing its tracks as it meets them, the first piece before
// the others (they take its metadata and declarations). Nothing is named here: the files
// wait until the whole source is known good and their guesses are checked.
#pragma once

#include <cstdint>
#include <functional>
#include <variant>
#include <vector>

#include "platform/files.h"
#include "split/output_files.h"
#include "split/piece_reader.h"
#include "split/source_survey.h"
#include "split/split_source.h"
#include "split/split_way.h"
#include "xml/prefix_registry.h"
#include "xml/reader.h"

namespace split {

// Large enough that a piece costs little to start, small enough that the cores stay busy to
// the end.
constexpr std::uint64_t default_piece_bytes = 4 << 20;

struct PieceJob {
  const platform::SourceFile& source;
  const xml::DocumentBytes& document;  // of the source: all of it, or what a salvage keeps
  bool details;                      // whether the tracks' details are learned
  TrackPieceChoice pieces;           // how the tracks are cut
  const std::vector<bool>& chosen;   // the tracks written, by position; empty: all
  const xml::PrefixRegistry& registry;
  OutputFolder& folder;
  std::uint64_t piece_bytes;         // a piece ends at the first child of the root after this many bytes
  unsigned threads;                  // that read pieces side by side, the calling thread among them
  // On the calling thread, after each buffer it reads, with the bytes read by all threads;
  // may throw to end the read.
  std::function<void(std::uint64_t bytes_read)> between_chunks;
  // Asked after each buffer on every thread; true ends the read with Stopped.
  std::function<bool()> stop_requested;
};

struct PiecesRead {
  SurveyedSource surveyed;            // what a survey of the whole source learns
  std::vector<WrittenTrack> written;  // by track
};

// Why the fast way gives up, where the source cannot be read this way or does not read as
// a whole document; no file of this read is then left, and the split goes the exact way,
// which finds what is wrong where something is. Where memory ran out, that is thrown, and
// no file of this read is left either.
std::variant<PiecesRead, WayReason> read_in_pieces(const PieceJob& job);

}  // namespace split
