/*
 * Goes through the folder's entries once and clears up after each run file that it can lock, that
 * reads as a record of this host and whose process is gone. Both the lock and the process are
 * asked, and a doubt about either leaves the run alone.
 */
#include "split/run_sweep.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/processes.h"
#include "split/run_file.h"
#include "split/run_names.h"

namespace split {
namespace {

// Whether the process that made `run` may live: it does, or that cannot be told.
bool may_live(const RunRecord& run) {
  // A process number can be given out again, so a live process with another start is not the
  // run's.
  const std::optional<std::string> start = platform::process_start(run.process);
  return !start || *start == run.start;
}

}  // namespace

void sweep_ended_runs(const platform::Folder& folder) {
  const std::vector<std::string> entries = folder.entries();
  const std::string host = platform::host_name();
  bool swept = false;
  for (const std::string& entry : entries) {
    if (!is_run_file(entry)) continue;
    const std::unique_ptr<platform::LockedFile> locked = folder.lock_file(entry);
    if (!locked) continue;
    const std::optional<RunRecord> run = read_run_record(locked->content());
    if (!run || run->host != host || may_live(*run)) continue;
    for (const auto& [name, id] : run->filling) {
      if (folder.file_id(name) != id) continue;
      if (is_claim(name)) {
        folder.remove_folder(name);
      } else {
        folder.remove(name);
      }
    }
    for (const std::string& other : entries) {
      if (is_temporary_of(entry, other)) folder.remove(other);
    }
    // The run file goes last: a sweep that is interrupted before this leaves the record for the
    // next one.
    locked->remove();
    swept = true;
  }
  if (swept) folder.flush();
}

}  // namespace split
