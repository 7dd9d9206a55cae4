#include "split/output_files.h"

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

OutputFile::OutputFile(const platform::Folder& folder, std::unique_ptr<platform::NewFile> file,
                       std::string temporary_name)
    : folder_(folder), file_(std::move(file)), temporary_name_(std::move(temporary_name)) {}

OutputFile::~OutputFile() {
  file_.reset();
  if (!named_) folder_.remove(temporary_name_);
}

void OutputFile::write(std::string_view bytes) {
  if (!error_) error_ = file_->write(bytes);
  size_ += bytes.size();
}

std::optional<std::string> OutputFile::finish() {
  const std::error_code closed = file_->close();
  if (!error_) error_ = closed;
  if (error_) return platform::error_text(error_);
  return std::nullopt;
}

OutputFolder::OutputFolder(const std::filesystem::path& folder)
    : folder_(folder), temporary_prefix_(random_temporary_prefix()) {}

TrackOutput OutputFolder::create_temporary() {
  for (;;) {
    std::string name = temporary_prefix_ + std::to_string(temporaries_++) + ".part";
    std::error_code error;
    if (std::unique_ptr<platform::NewFile> file = folder_.create_new_file(name, error)) {
      return {std::make_unique<OutputFile>(folder_, std::move(file), std::move(name)), std::nullopt};
    }
    if (!platform::name_taken(error)) return {nullptr, platform::error_text(error)};
  }
}

std::vector<TrackResult> OutputFolder::give_names(std::vector<FinishedTrack> batch) {
  std::vector<std::string> temporaries;
  for (const FinishedTrack& finished : batch) {
    if (finished.output.file) temporaries.push_back(finished.output.file->temporary_name_);
  }
  const std::vector<std::error_code> flushed = folder_.flush_files(temporaries);
  std::vector<TrackResult> results;
  auto flush_error = flushed.begin();
  bool named = false;
  for (FinishedTrack& finished : batch) {
    TrackOutput& output = finished.output;
    const std::error_code error = output.file ? *flush_error++ : std::error_code();
    if (error) {
      output.error = platform::error_text(error);
      output.file.reset();  // what the disk did not take is no track's file
    }
    results.push_back(give_name(std::move(output), std::move(finished.stem)));
    named = named || !results.back().error;
  }
  // A name the disk does not keep would leave the file behind it nameless after a power cut.
  if (const std::error_code error = named ? folder_.flush() : std::error_code()) {
    for (TrackResult& result : results) {
      if (!result.error) result.error = platform::error_text(error);
    }
  }
  return results;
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
    const std::error_code error = folder_.rename_without_replacing(output.file->temporary_name_, name);
    // Windows refuses a folder's name with "access denied", not "exists": what is there
    // decides whether the name is taken.
    if (platform::name_taken(error) || (error && folder_.holds(name))) continue;
    if (error) return {std::move(name), platform::error_text(error)};  // the temporary goes with `output`
    output.file->named_ = true;
    next_suffix = suffix + 1;
    return {std::move(name), std::nullopt};
  }
}

}  // namespace split
