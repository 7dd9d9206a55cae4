#include "split/output_names.h"

#include <memory>
#include <system_error>

#include "platform/errors.h"
#include "split/file_names.h"

namespace split {
namespace {

std::string candidate(const std::string& stem, unsigned long suffix) {
  return suffix == 0 ? stem + ".gpx" : stem + "_" + std::to_string(suffix) + ".gpx";
}

}  // namespace

TrackResult OutputNames::give(TrackOutput output, std::string stem) {
  cut_to_longest_stem(stem);
  const auto known = next_suffix_.find(stem);
  for (unsigned long suffix = known == next_suffix_.end() ? 0 : known->second;; ++suffix) {
    std::string name = candidate(stem, suffix);
    if (!output.file) {
      if (folder_.holds(name)) continue;
      return {std::move(name), std::move(output.error)};
    }
    const std::string temporary = output.file->temporary_name();
    std::error_code error = renames_only_by_replacing_
                                ? std::make_error_code(std::errc::operation_not_supported)
                                : folder_.rename_without_replacing(temporary, name);
    std::unique_ptr<platform::NewFile> created;
    if (error == std::errc::operation_not_supported) {
      renames_only_by_replacing_ = true;
      created = claims_.claim_and_create(name, error);
    }
    // Windows refuses a folder's name with "access denied", not "exists": what is there
    // decides whether the name is taken.
    if (platform::name_taken(error) || (error && folder_.holds(name))) continue;
    // A disk that keeps Windows' rules (NTFS mounted with windows_names, FAT) refuses a
    // name that would name a device: the file gets the name it has on Windows.
    if (platform::name_refused(error)) {
      std::string windows_stem = avoid_device_name(stem);
      if (windows_stem != stem) return give(std::move(output), std::move(windows_stem));
    }
    if (created) error = claims_.fill(std::move(created), temporary, name);
    if (error) return {std::move(name), platform::error_text(error)};  // the temporary goes with `output`
    if (!renames_only_by_replacing_) output.file->keep();  // a copy's temporary goes with its OutputFile
    // A stem that took its name without a suffix keeps no note: should it come again, that
    // name is tried once more, and 100,000 tracks of different names cost no memory here.
    if (suffix > 0) next_suffix_[stem] = suffix + 1;
    return {std::move(name), std::nullopt};
  }
}

}  // namespace split
