/*
 * Turns the entries' texts into a source and a folder, testing the source first and stopping at
 * the first refusal. A folder is therefore created only once the source is known to exist.
 */
#include "app/typed_paths.h"

#include <string_view>
#include <system_error>

#include "app/texts.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "text/text.h"

namespace {

// A path as people paste it: trimmed, and without the double quotes that Windows puts
// around a path it copies (no Windows file name can hold one).
std::string pasted_path(const std::string& typed) {
  std::string_view path = text::trim_white_space(typed);
  // A lone quote is both front and back, so the size test keeps it from counting as a pair.
  if (path.size() >= 2 && path.front() == '"' && path.back() == '"') {
    path = text::trim_white_space(path.substr(1, path.size() - 2));
  }
  return std::string(path);
}

}  // namespace

std::string meant_path(const std::string& typed) {
  if (!typed.empty() && platform::exists(platform::path_from_utf8(typed))) return typed;
  // May be empty or name nothing that exists; check_paths tests for both.
  return pasted_path(typed);
}

CheckedPaths check_paths(const std::string& typed_source, const std::string& typed_folder, bool as_given,
                         const std::string& subfolder) {
  auto meant = [as_given](const std::string& typed) { return as_given ? typed : meant_path(typed); };
  CheckedPaths checked;
  checked.source = meant(typed_source);
  if (checked.source.empty()) {
    checked.refusal = texts::no_source;
  } else if (!platform::exists(platform::path_from_utf8(checked.source))) {
    checked.refusal = texts::source_missing(checked.source);
  } else if ((checked.folder = meant(typed_folder)).empty()) {
    // The condition above assigns the folder, so it stays empty when the source is refused.
    checked.refusal = texts::no_folder;
  } else {
    if (!subfolder.empty()) {
      // Joined only after the empty test: an empty folder with subfolder "a" would otherwise pass
      // as the relative path "a".
      checked.folder = platform::path_to_utf8(platform::path_from_utf8(checked.folder) / platform::path_from_utf8(subfolder));
    }
    const auto folder = platform::path_from_utf8(checked.folder);
    if (!platform::exists(folder)) {
      if (const std::error_code error = platform::create_folders(folder)) {
        checked.refusal = texts::folder_not_made(platform::error_text(error));
      } else {
        checked.folder_made = true;
      }
    }
  }
  return checked;
}
