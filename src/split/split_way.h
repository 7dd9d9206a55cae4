// The two ways a split copies its tracks, and the one place that chooses between them.
// The fast way reads the source once, cut into pieces that are read side by side, and
// copies each track as its bytes stand where they are already in the writer's form. The
// exact way reads the source on one thread and puts every event through the writer: it is
// what the fast way is checked against and what it falls back to. Both write the same files.
#pragma once

#include <optional>

namespace split {

enum class Way { fast, exact };

// Why a split took its way, or why the fast way left some of its tracks to the exact way.
enum class WayReason {
  none,                        // nothing stood in the fast way's way
  exact_asked,                 // the caller asked for the exact way
  source_not_open,             // the source could not be opened; the exact way tells why
  document_type_declaration,   // it can change how bytes read, so no cut may be made
  nested_track,                // a track not a child of the root reads only in its parent
  metadata_after_track,        // the tracks before it were written without it
  piece_did_not_read,          // the source breaks there, or a cut fell inside markup
  cut_misplaced,               // the scan of the bytes found the root's children otherwise
  memory,                      // memory ran out beside the pieces' threads
  // The fast way's read was good, but some of its files were not the tracks': those tracks
  // are copied again, each alone, the exact way.
  prefixes_chosen_later,       // declarations later in the source choose other prefixes
  namespace_after_written_out, // a long track met a namespace after it was written out
  not_in_writers_form,         // bytes to be copied as they stand turned out otherwise
  several_pieces,              // the track is cut in pieces, which the exact way writes
};

struct WayChoice {
  Way way = Way::fast;
  WayReason reason = WayReason::none;
  bool operator==(const WayChoice& other) const { return way == other.way && reason == other.reason; }
};

// How a caller asks a split to go: as choose_way decides; the fast way in pieces of one
// child of the root each, which puts every guess of that way to the test; or the exact way.
enum class WayAsked { chosen, smallest_pieces, exact };

// The way of a split, asked before its read (`gave_up` empty) and again when the fast way
// gives up, with why.
WayChoice choose_way(WayAsked asked, bool source_open, std::optional<WayReason> gave_up = std::nullopt);

// The way and the reason in a word each, for figures that people read.
const char* way_name(Way way);
const char* reason_name(WayReason reason);

}  // namespace split
