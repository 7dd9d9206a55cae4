// What a run of the split tells the window, in the order it happens. The run makes them on
// a thread of its own; the window applies them on its own thread, one after another.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <variant>

#include "split/progress.h"
#include "split/split_source.h"
#include "xml/prefix_registry.h"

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
// How the run ended: its box, and what the progress row says then.
struct Ended {
  const char* icon;
  const char* title;
  std::string text;
  std::string progress;
  std::string bar;  // the bar's value, or empty to leave it where the run left it
  std::size_t saved = 0, total = 0;  // files written, of the tracks chosen
  // A source that broke after this many whole tracks (0, or two and more): the box asks
  // whether to save them.
  std::size_t salvageable = 0;
  bool salvaged = false;  // only the whole tracks of a broken source were split
  bool list_again = false;  // the source is not the file that was listed: it is listed anew
};
// What the survey of a source for its list of tracks learned.
struct Surveyed {
  std::shared_ptr<const split::SurveyedSource> surveyed;
};
// The namespace prefixes the run learned, for the runs after it.
struct PrefixesLearned {
  xml::PrefixRegistry registry;
};
// The run's thread is done: nothing comes after this.
struct Finished {};

}  // namespace run_events

using RunEvent = std::variant<run_events::Begun, run_events::Line, run_events::ProgressMade,
                              run_events::Ended, run_events::Surveyed, run_events::PrefixesLearned, run_events::Finished>;
