#include "split/output_files.h"

#include <cerrno>
#include <system_error>

#include "platform.h"

namespace split {
namespace {

constexpr std::size_t longest_stem = 240;

bool continues_character(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

OutputFile::OutputFile(std::FILE* file, std::filesystem::path path) : file_(file), path_(std::move(path)) {
  std::setvbuf(file_, nullptr, _IONBF, 0);  // the XML writer hands over large pieces already
}

OutputFile::~OutputFile() {
  if (complete_) return;
  if (file_) std::fclose(file_);
  std::error_code ignored;
  std::filesystem::remove(path_, ignored);
}

void OutputFile::write(std::string_view bytes) {
  if (!error_ && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) error_ = errno ? errno : EIO;
}

std::optional<std::string> OutputFile::finish() {
  if (std::fclose(file_) != 0 && !error_) error_ = errno ? errno : EIO;
  file_ = nullptr;
  if (error_) return platform::error_text(error_);  // the destructor removes the file
  complete_ = true;
  return std::nullopt;
}

OutputNamer::Created OutputNamer::create(std::string stem) {
  if (stem.size() > longest_stem) {
    std::size_t cut = longest_stem;
    while (cut > 0 && continues_character(stem[cut])) --cut;
    stem.resize(cut);
  }
  for (unsigned long suffix = next_suffix_[stem];; ++suffix) {
    Created created;
    created.filename = suffix == 0 ? stem + ".gpx" : stem + "_" + std::to_string(suffix) + ".gpx";
    std::filesystem::path path = folder_ / platform::path_from_utf8(created.filename);
    int error = 0;
    if (std::FILE* file = platform::create_new_file(path, error)) {
      created.file = std::make_unique<OutputFile>(file, std::move(path));
      next_suffix_[stem] = suffix + 1;
      return created;
    }
    if (error != EEXIST) {
      created.error = platform::error_text(error);
      return created;
    }
  }
}

void OutputNamer::remove(const std::string& filename) const {
  std::error_code ignored;
  std::filesystem::remove(folder_ / platform::path_from_utf8(filename), ignored);
}

}  // namespace split
