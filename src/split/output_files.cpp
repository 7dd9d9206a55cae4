#include "split/output_files.h"

#include <cerrno>
#include <cstdio>
#include <random>

#include "split/file_names.h"

namespace split {
namespace {

bool continues_character(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

std::string candidate(const std::string& stem, unsigned long suffix) {
  return suffix == 0 ? stem + ".gpx" : stem + "_" + std::to_string(suffix) + ".gpx";
}

// ".quillmere-" and 16 random hex digits: no two runs share temporary names, and no
// track's name can start with a dot.
std::string random_temporary_prefix() {
  std::random_device device;
  const unsigned long long random = (static_cast<unsigned long long>(device()) << 32) | device();
  char text[32];
  std::snprintf(text, sizeof text, ".quillmere-%016llx-", random);
  return text;
}

}  // namespace

OutputFile::OutputFile(const platform::Folder& folder, std::FILE* file, std::string temporary_name)
    : folder_(folder), file_(file), temporary_name_(std::move(temporary_name)) {
  std::setvbuf(file_, nullptr, _IONBF, 0);  // the XML writer hands over large pieces already
}

OutputFile::~OutputFile() {
  if (file_) std::fclose(file_);
  if (!named_) folder_.remove(temporary_name_);
}

void OutputFile::write(std::string_view bytes) {
  if (!error_ && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) error_ = errno ? errno : EIO;
}

std::optional<std::string> OutputFile::finish() {
  if (std::fclose(file_) != 0 && !error_) error_ = errno ? errno : EIO;
  file_ = nullptr;
  if (error_) return platform::error_text(error_);
  return std::nullopt;
}

OutputFolder::OutputFolder(const std::filesystem::path& folder)
    : folder_(folder), temporary_prefix_(random_temporary_prefix()) {}

TrackOutput OutputFolder::create_temporary() {
  for (;;) {
    std::string name = temporary_prefix_ + std::to_string(temporaries_++) + ".part";
    int error = 0;
    if (std::FILE* file = folder_.create_new_file(name, error)) {
      return {std::make_unique<OutputFile>(folder_, file, std::move(name)), std::nullopt};
    }
    if (error != EEXIST) return {nullptr, platform::error_text(error)};
  }
}

TrackResult OutputFolder::give_name(TrackOutput output, std::string stem) {
  if (stem.size() > longest_stem) {
    std::size_t cut = longest_stem;
    while (cut > 0 && continues_character(stem[cut])) --cut;
    stem.resize(cut);
  }
  unsigned long& next_suffix = next_suffix_[stem];
  for (unsigned long suffix = next_suffix;; ++suffix) {
    std::string name = candidate(stem, suffix);
    if (!output.file) {
      if (folder_.holds(name)) continue;
      return {std::move(name), std::move(output.error)};
    }
    const int error = folder_.rename_without_replacing(output.file->temporary_name_, name);
    // Windows refuses a folder's name with "access denied", not "exists": what is there
    // decides whether the name is taken.
    if (error == EEXIST || (error && folder_.holds(name))) continue;
    if (error) return {std::move(name), platform::error_text(error)};  // the temporary goes with `output`
    output.file->named_ = true;
    next_suffix = suffix + 1;
    return {std::move(name), std::nullopt};
  }
}

}  // namespace split
