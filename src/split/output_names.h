// The names of a split's files: each complete temporary is renamed to the first free name of
// its track's stem (X.gpx, X_1.gpx ...) by a rename that never replaces an entry, or where the
// file system can rename only by replacing, the name is claimed and filled by copying (see
// name_claims.h). A name that would name a device on Windows is given as Windows gives it.
#pragma once

#include <string>
#include <unordered_map>

#include "platform/files.h"
#include "split/name_claims.h"
#include "split/track_output.h"

namespace split {

class OutputNames {
 public:
  OutputNames(const platform::Folder& folder, NameClaims& claims) : folder_(folder), claims_(claims) {}

  // Names the complete temporary of `output` after `stem`, cut to the longest stem; for an
  // output without a file, tells the name it would have had. On the thread that names all
  // files, in document order.
  TrackResult give(TrackOutput output, std::string stem);

 private:
  const platform::Folder& folder_;
  NameClaims& claims_;
  bool renames_only_by_replacing_ = false;
  // Per stem that took a suffix, the suffix after the last one this run took. The names
  // below it were all taken when this run looked, so thousands of tracks of one name stay
  // linear.
  std::unordered_map<std::string, unsigned long> next_suffix_;
};

}  // namespace split
