// The run file ".quillmere-<hex>.run" that a run holds locked in the destination while it
// lives: it says whose run it is and which files the run is filling, so that the next run of
// the same computer can clean up after a run that could not (see run_sweep.h).
//
// Its first line "run <process id> <start> <host name>" says which process of which
// computer made it; then "=<id> <claim>" and "=<id> X.gpx" once the run made the claim of
// X.gpx and created X.gpx to fill it, and "-X.gpx" once X.gpx is whole and flushed, or gone.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/files.h"
#include "platform/temporaries.h"

namespace split {

// This run's file.
class RunFile {
 public:
  // Makes the run file of `run_name` in `folder`, locked, and writes whose it is; where
  // either fails there is none, and error() says why.
  RunFile(const platform::Folder& folder, const std::string& run_name);
  // Removes it, and writes its removal through to the disk.
  ~RunFile();
  RunFile(const RunFile&) = delete;
  RunFile& operator=(const RunFile&) = delete;

  // Whether the run has its file: without one, nothing it leaves could be swept.
  bool made() const { return locked_ != nullptr; }
  // Why it has none.
  std::error_code error() const { return error_; }
  // Of a run file made: while held, an ending of the process leaves it for a later run to
  // sweep.
  void hold(bool held) { listed_->hold(held); }
  // Records that the run made the claim `claim` (whose id is `claim_id`) and created `name`
  // (whose id is `id`) to fill it.
  std::error_code record_filling(const std::string& claim_id, const std::string& claim, const std::string& id,
                                 const std::string& name);
  // Records that each of `names` is whole and flushed, or gone.
  std::error_code record_done(const std::vector<std::string>& names);

 private:
  const platform::Folder& folder_;
  std::unique_ptr<platform::LockedFile> locked_;
  std::unique_ptr<platform::LiveTemporary> listed_;
  std::error_code error_;
};

// What a run file says.
struct RunRecord {
  std::string host;
  std::uint64_t process = 0;
  std::string start;
  std::map<std::string, std::string> filling;  // name, id of the file the run created
};

// What the run file `text` says, where its first line is there whole (else it is a run that
// is just starting, or an older program's). Only names that a track's file or a claim can
// have are among those filling: a run file is no reason to reach outside its folder.
std::optional<RunRecord> read_run_record(const std::string& text);

}  // namespace split
