// What the paths people type or paste into the entries mean, and whether they are good for a
// run. Both look at the file system, which may lie on a share that stopped answering: they
// are called beside the event loop, never on the window's thread.
#pragma once

#include <string>

// The path a person means by an entry's text: the text as it stands where something is
// there (a chosen or dropped name may end in a space), else the text trimmed, without the
// double quotes Windows puts around a path it copies.
std::string meant_path(const std::string& typed);

// The paths that the entries' texts mean, or the refusal of the first that is no good. A
// folder that is missing is made.
struct CheckedPaths {
  std::string source, folder;
  std::string refusal;  // empty for good paths
  bool folder_made = false;  // the folder was missing, and is made
};
// `as_given`: the texts are the paths (the command line's arguments), not what people type.
// A `subfolder` is the folder within the destination that the files go in.
CheckedPaths check_paths(const std::string& typed_source, const std::string& typed_folder, bool as_given = false,
                         const std::string& subfolder = {});
