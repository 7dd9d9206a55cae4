/*
 * Turns the facts of an ended run into the words, icon and bar value to be shown, without touching
 * the window itself. The first overload words a single outcome by its kind. The second adds up the
 * outcomes of several sources and borrows the first one's progress text to say how each unfinished
 * source ended.
 */
#include "app/shown_outcome.h"

#include "app/texts.h"
#include "platform/files.h"

ShownOutcome shown_outcome(const run_events::Outcome& outcome) {
  using Kind = run_events::Outcome::Kind;
  const std::size_t saved = outcome.saved, total = outcome.total;
  // The last value is the bar's: 0 for a source refused, unreadable, broken or changed, 100 for a
  // run that came to its end, and none for one that was stopped or failed on the way.
  switch (outcome.kind) {
    case Kind::refused: return {"error", texts::error_title, outcome.reason, "", 0};
    case Kind::unreadable:
      return {"error", texts::error_title, texts::read_failed_box(outcome.reason, outcome.encoding_note),
              texts::unreadable, 0};
    case Kind::broken_after_tracks: {
      const std::string where = texts::break_position(outcome.broken_at.line, outcome.broken_at.column);
      return {"warning", texts::warning_title, texts::salvage_question(where, outcome.salvageable, outcome.reason),
              texts::unreadable, 0};
    }
    case Kind::no_track: return {"warning", texts::warning_title, texts::no_track_box, texts::no_track, 100};
    case Kind::one_track: return {"info", texts::notice_title, texts::one_track_box, texts::one_track, 100};
    case Kind::copied:
      // Of 3 chosen tracks, 3 written give an info box, 1 or 2 a warning and 0 an error.
      if (saved == total) {
        return {"info", texts::done_title, texts::all_saved_box(saved, total), texts::finished(saved, total), 100};
      }
      if (saved > 0) {
        return {"warning", texts::done_title, texts::some_saved_box(saved, total), texts::finished(saved, total), 100};
      }
      return {"error", texts::error_title, texts::none_saved_box(saved, total), texts::finished(saved, total), 100};
    case Kind::stopped:
      return {"warning", texts::stopped_title, texts::stopped_box(saved, total), texts::stopped(saved, total),
              std::nullopt};
    case Kind::stopped_while_checking:
      return {"warning", texts::stopped_title, texts::stopped_while_checking_box, texts::stopped_while_checking,
              std::nullopt};
    case Kind::not_waited_for:
      return {"warning", texts::stopped_title, texts::not_waited_for_box(saved), texts::stopped_without_waiting,
              std::nullopt};
    case Kind::failed:
      return {"error", texts::error_title, texts::fatal_box(outcome.reason), texts::failed, std::nullopt};
    // Leaves the switch for the return below it, which serves this kind alone.
    case Kind::changed_since_listed: break;
  }
  return {"warning", texts::warning_title, texts::changed_since_listed_box, texts::not_split, 0};
}

ShownOutcome shown_outcome(const std::vector<SourceOutcome>& outcomes, std::size_t not_split) {
  std::size_t saved = 0, total = 0, whole = 0;
  std::string unfinished;
  for (const SourceOutcome& ended : outcomes) {
    const run_events::Outcome& outcome = ended.outcome;
    saved += outcome.saved;
    total += outcome.total;
    // A salvaged source is not whole even if every chosen track was written, because it broke; it
    // is listed below with its count.
    if (outcome.kind == run_events::Outcome::Kind::copied && outcome.saved == outcome.total && !outcome.salvaged) {
      ++whole;
      continue;
    }
    // The progress row's words for it, or, for paths that were no good, the first line of why.
    std::string how = outcome.salvaged ? texts::salvaged_only(outcome.saved) : shown_outcome(outcome).progress;
    // A refusal has an empty progress text. If its reason has no line break, find returns npos and
    // substr takes all of it.
    if (how.empty()) how = outcome.reason.substr(0, outcome.reason.find('\n'));
    const std::string file = platform::path_to_utf8(platform::path_from_utf8(ended.source).filename());
    unfinished += "\n" + texts::source_ended(file, how);
  }
  // Sources left out by a stop count here, so `whole` cannot reach this number when there are
  // some: 2 whole and 1 left out are 2 of 3.
  const std::size_t sources = outcomes.size() + not_split;
  if (not_split > 0) unfinished += "\n" + texts::sources_left(not_split);
  const std::string progress = texts::finished(saved, total);
  if (whole == sources) return {"info", texts::done_title, texts::sources_done_box(sources, saved, total), progress, 100};
  // Two sources with 3 of 3 and 1 of 2 tracks written come here with 1 whole source of 2 and 4
  // files of 5, a warning. It is an error only if no source wrote a file.
  return {saved > 0 ? "warning" : "error", saved > 0 ? texts::done_title : texts::error_title,
          texts::sources_some_done_box(whole, sources, saved, total) + unfinished, progress, 100};
}
