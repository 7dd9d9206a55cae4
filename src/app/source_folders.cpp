/*
 * Turns source paths into folder names in the same order, numbering any whose folded form is
 * taken.
 */
#include "app/source_folders.h"

#include <set>

#include "platform/files.h"
#include "split/file_names.h"

namespace {

// Bytes of multi-byte UTF-8 characters lie outside A-Z and pass through intact.
std::string folded(std::string name) {
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return name;
}

}  // namespace

std::vector<std::string> source_folder_names(const std::vector<std::string>& sources) {
  std::vector<std::string> names;
  std::set<std::string> taken;
  for (const std::string& source : sources) {
    const std::string stem = split::file_stem(platform::path_to_utf8(platform::path_from_utf8(source).stem()));
    std::string name = stem;
    // The insert both tests and claims a name: "Trip", "trip", "trip" give "Trip", "trip_1",
    // "trip_2".
    for (unsigned long suffix = 1; !taken.insert(folded(name)).second; ++suffix) {
      name = stem + "_" + std::to_string(suffix);
    }
    names.push_back(std::move(name));
  }
  return names;
}
