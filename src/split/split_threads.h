// How many threads a split reads its source with, and whether one more writes finished
// files through to the disk beside them: decided once, at the split's start, by the cores
// and by what the process may still take.
#pragma once

namespace split {

struct SplitThreads {
  unsigned readers = 1;  // the calling thread among them
  bool flusher = false;  // a thread beside them that writes finished files through early
};

// As many readers as the cores keep busy, at most four, and the flusher; fewer readers,
// down to the calling thread alone, and no flusher, where the memory or the open files the
// process may still take would not hold them. Asked once the split's source and folder
// are open, whose files are then counted.
SplitThreads split_threads();

}  // namespace split
