// One run of the split as the window starts it, on the run's own thread: the entries' paths
// are checked (they may lie on a share that stopped answering, so not on the window's
// thread), then the source is split into the folder. All it has to say is an event.
#pragma once

#include <functional>
#include <string>

#include "app/background_run.h"
#include "xml/prefix_registry.h"

struct SplitRequest {
  std::string typed_source, typed_folder;  // the entries' texts
  // The prefixes learned so far; the run learns on its own copy and hands it back at its end.
  xml::PrefixRegistry registry;
  // Runs after each buffer of the source, `copying` once files are written; tests act
  // there at a chosen moment of a run.
  std::function<void(const RunChannel& run, bool copying)> between_chunks;
};

void run_split(SplitRequest request, const RunChannel& run);

// The paths that the entries' texts mean, or the refusal of the first that is no good.
struct CheckedPaths {
  std::string source, folder;
  std::string refusal;  // empty for good paths
};
CheckedPaths check_paths(const std::string& typed_source, const std::string& typed_folder);
