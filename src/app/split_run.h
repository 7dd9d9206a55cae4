// One run of the split as the window starts it, on the run's own thread: the entries' paths
// are checked (they may lie on a share that stopped answering, so not on the window's
// thread), then the source is split into the folder. All it has to say is an event.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/background_run.h"
#include "split/split_source.h"
#include "xml/prefix_registry.h"

struct SplitRequest {
  std::string typed_source, typed_folder;  // the entries' texts, or the command line's arguments
  // Where several sources are split: the folder under the destination that this source's
  // files go in (source_folders.h), made where it is missing.
  std::string subfolder;
  // The prefixes learned so far; the run learns on its own copy and hands it back at its end.
  xml::PrefixRegistry registry;
  // Runs after each buffer of the source, `copying` once files are written; tests act
  // there at a chosen moment of a run.
  std::function<void(const RunChannel& run, bool copying)> between_chunks;
  split::SplitChoices choices;
  // The version that the tracks were chosen from (the list's, or the command line's count
  // of them), if any: the run splits only that file.
  std::optional<split::ListedVersion> listed;
  // A list of the source's tracks waits for this run's survey, which it is then handed.
  bool survey_for_list = false;
  // The command line uses its arguments as they are given; the window trims what people type.
  bool paths_as_given = false;
};

void run_split(SplitRequest request, const RunChannel& run);
