/*
 * Picks a way from what was asked, whether the source opened and any reason for giving up, and
 * turns ways and reasons into fixed words for figures.
 */
#include "split/split_way.h"

namespace split {

// The first test that holds wins, so an exact request gives exact_asked even when the source is
// not open. WayAsked::smallest_pieces is treated like chosen here.
WayChoice choose_way(WayAsked asked, bool source_open, std::optional<WayReason> gave_up) {
  if (asked == WayAsked::exact) return {Way::exact, WayReason::exact_asked};
  if (!source_open) return {Way::exact, WayReason::source_not_open};
  if (gave_up) return {Way::exact, *gave_up};
  return {Way::fast, WayReason::none};
}

const char* way_name(Way way) { return way == Way::fast ? "fast" : "exact"; }

const char* reason_name(WayReason reason) {
  switch (reason) {
    case WayReason::none: return "none";
    case WayReason::exact_asked: return "exact_asked";
    case WayReason::source_not_open: return "source_not_open";
    case WayReason::document_type_declaration: return "document_type_declaration";
    case WayReason::nested_track: return "nested_track";
    case WayReason::metadata_after_track: return "metadata_after_track";
    case WayReason::piece_did_not_read: return "piece_did_not_read";
    case WayReason::cut_misplaced: return "cut_misplaced";
    case WayReason::memory: return "memory";
    case WayReason::prefixes_chosen_later: return "prefixes_chosen_later";
    case WayReason::namespace_after_written_out: return "namespace_after_written_out";
    case WayReason::not_in_writers_form: return "not_in_writers_form";
    case WayReason::several_pieces: return "several_pieces";
  }
  // With no default case, compilers can warn of an enumerator left out; only a value outside those
  // listed gets here.
  return "";
}

}  // namespace split
