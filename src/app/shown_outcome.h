// What the window shows of how a run ended: the message box, and the progress row it leaves.
#pragma once

#include <optional>
#include <string>

#include "app/run_events.h"

struct ShownOutcome {
  const char* icon;  // Tk's name of the box's icon
  const char* title;
  std::string box;
  std::string progress;    // the text of the progress row
  std::optional<int> bar;  // the bar's value, or nothing to leave it where the run left it
};

ShownOutcome shown_outcome(const run_events::Outcome& outcome);
