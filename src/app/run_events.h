// What a run of the split tells the window, in the order it happens. The run makes them on
// a thread of its own; the window applies them on its own thread, one after another.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "app/listed_tracks.h"
#include "split/progress.h"
#include "split/split_source.h"
#include "xml/prefix_registry.h"
#include "xml/reader.h"

namespace run_events {

// The paths are good, as they are used: the run begins.
struct Begun {
  std::string source, folder;
};
// A line for the progress log; the line of a file that was written says so.
struct Line {
  std::string text;
  const char* tag;
  bool file_written = false;
};
struct ProgressMade {
  split::Progress progress;
};
// How a run ended, as facts: the window words it as its box and its progress row, the
// command line as its output and its status.
struct Outcome {
  enum class Kind {
    refused,                 // the typed paths are no good (`reason`): the run did not begin
    unreadable,              // the source cannot be read: `reason`, and `encoding_note` where
                             // its character encoding has to do with it
    broken_after_tracks,     // the source breaks at `broken_at` (`reason`) after `salvageable`
                             // whole tracks: whether to save them is asked
    no_track,
    one_track,
    copied,                  // the chosen tracks were copied, `saved` of `total` written
    stopped,                 // at the person's word, while the tracks were copied
    stopped_while_checking,  // at the person's word, before there were tracks to count
    not_waited_for,          // the window stopped waiting for a run that did not hear the stop
    failed,                  // `reason` ended the run
    changed_since_listed,    // the source is not the file that was listed: it is listed anew
  };
  explicit Outcome(Kind kind, std::string reason = {}) : kind(kind), reason(std::move(reason)) {}

  Kind kind;
  std::string reason, encoding_note;
  xml::ReadPosition broken_at;
  std::size_t saved = 0, total = 0;  // files written, of the tracks chosen
  std::size_t salvageable = 0;       // two and more, for broken_after_tracks
  bool salvaged = false;             // only the whole tracks of a broken source were split
};
// What the list of a source's tracks keeps of its survey.
struct Listed {
  std::shared_ptr<const ListedSource> source;
};
// The namespace prefixes the run learned, for the runs after it.
struct PrefixesLearned {
  xml::PrefixRegistry registry;
};
// The run's thread is done: nothing comes after this.
struct Finished {};

}  // namespace run_events

using RunEvent = std::variant<run_events::Begun, run_events::Line, run_events::ProgressMade, run_events::Outcome,
                              run_events::Listed, run_events::PrefixesLearned, run_events::Finished>;
