// What the window shows of how a run ended: the message box, and the progress row it leaves.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/run_events.h"

struct ShownOutcome {
  const char* icon;  // Tk's name of the box's icon
  const char* title;
  std::string box;
  std::string progress;    // the text of the progress row
  std::optional<int> bar;  // the bar's value, or nothing to leave it where the run left it
};

ShownOutcome shown_outcome(const run_events::Outcome& outcome);

// How one of several sources split by one press ended.
struct SourceOutcome {
  std::string source;  // its path
  run_events::Outcome outcome;
};
// The end of a press that split several sources, `not_split` of them left out by a stop.
ShownOutcome shown_outcome(const std::vector<SourceOutcome>& outcomes, std::size_t not_split);
