// Names given by copying, where the file system can rename only by replacing (FAT and exFAT
// through FUSE, and SMB shares through FUSE, where a replacing rename leaves a moment in
// which another computer can take the name). The run claims the name X.gpx by making the
// folder ".quillmere-<hash of X.gpx>.claim", which only one run can make (smbnetfs creates a
// file for two computers at once), creates X.gpx, and records both ids in its run file; the
// temporary's bytes are copied in and flushed. Once the names are kept, the run file records
// each such file as whole and its claim goes.
#pragma once

#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "platform/files.h"
#include "split/run_file.h"

namespace split {

class NameClaims {
 public:
  NameClaims(const platform::Folder& folder, RunFile& run_file) : folder_(folder), run_file_(run_file) {}

  // Makes the claim of `name`, an empty folder that only one run can make, then creates the
  // file `name`; nullptr with `error` where either is taken or fails, or where the run has
  // no run file.
  std::unique_ptr<platform::NewFile> claim_and_create(const std::string& name, std::error_code& error);
  // Copies the bytes of `temporary` into `file`, which this run has just created as `name`,
  // and flushes them; where that fails, removes it and gives up the name's claim.
  std::error_code fill(std::unique_ptr<platform::NewFile> file, const std::string& temporary, const std::string& name);
  // Once the names given are on the disk (`names_kept`), records the files filled since as
  // whole; then gives up their claims either way. What recording them said.
  std::error_code settle(bool names_kept);

 private:
  const platform::Folder& folder_;
  RunFile& run_file_;
  // The names filled since the names were last kept.
  std::vector<std::string> filled_;
};

}  // namespace split
