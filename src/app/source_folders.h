// Where the files of several sources split in one run go: each source's into a folder of
// its own under the destination, named after the source, so that tracks of equal names
// from different sources do not end up side by side as "name" and "name_1".
#pragma once

#include <string>
#include <vector>

// The folder name for each of `sources` (paths, UTF-8): the file's name without its
// extension, made a stem as a track's name is, and made unique among them with the files'
// suffix ("trip", "trip_1"), letters of either case taken as one, as Windows and macOS
// take them. A folder that exists already is used as it is: nothing in it is replaced.
std::vector<std::string> source_folder_names(const std::vector<std::string>& sources);
