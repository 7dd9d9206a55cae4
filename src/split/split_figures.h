// What the last split of this process took, for the benchmark to print beside its times.
#pragma once

#include <cstddef>

namespace split {

struct SplitFigures {
  std::size_t named_as_read = 0;   // tracks whose files the one read wrote were named as they were
  std::size_t copied_again = 0;    // tracks copied again: the one read guessed their prefixes wrong
  std::size_t copied_later = 0;    // tracks copied after a survey, the one read not being possible
  double flushing_early = 0;       // seconds of flushes beside the read
  double naming = 0;               // seconds from the end of the copy to the last name, flushes included
};

SplitFigures last_split_figures();
void record_split_figures(const SplitFigures& figures);

}  // namespace split
