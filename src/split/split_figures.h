// What a split took: the way it went and why, how its tracks were written, and what its
// flushes cost. The split hands them back, and keeps the last for the benchmark to print.
#pragma once

#include <cstddef>
#include <map>

#include "split/split_way.h"

namespace split {

struct SplitFigures {
  WayChoice way;                  // the way of the split's copy (of a salvage's cut document)
  std::size_t named_as_read = 0;  // files the fast way wrote that were named as they were
  std::size_t copied_again = 0;   // files of tracks of the fast way's read that the exact way copied again
  std::map<WayReason, std::size_t> copied_again_for;  // how many tracks for each reason
  std::size_t copied_exactly = 0;  // files the exact way copied, the fast way not taken
  double flushing_early = 0;       // seconds of flushes beside the read
  double naming = 0;               // seconds from the end of the copy to the last name, flushes included
};

SplitFigures last_split_figures();
void record_split_figures(const SplitFigures& figures);

}  // namespace split
