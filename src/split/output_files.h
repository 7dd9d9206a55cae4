// Output files of a split: each created new under a name no entry in the folder has, and
// removed again when it cannot be written completely.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "xml/writer.h"

namespace split {

// A newly created file. The first failure is kept and ends all writing; finish() reports it.
class OutputFile final : public xml::Sink {
 public:
  OutputFile(std::FILE* file, std::filesystem::path path);
  // Removes the file unless finish() succeeded.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void write(std::string_view bytes) override;
  // Flushes and closes; on failure removes the file and returns the platform's message.
  std::optional<std::string> finish();

 private:
  std::FILE* file_;
  std::filesystem::path path_;
  int error_ = 0;
  bool complete_ = false;
};

// Creates X.gpx, or else X_1.gpx, X_2.gpx ..., the first that no entry of the folder holds.
// A stem longer than 240 bytes is cut to fit, at a character boundary: common file systems
// allow 255 bytes, which leaves room for "_", ten digits and ".gpx".
class OutputNamer {
 public:
  explicit OutputNamer(std::filesystem::path folder) : folder_(std::move(folder)) {}

  struct Created {
    std::string filename;                // the name tried last
    std::unique_ptr<OutputFile> file;    // null when creation failed
    std::string error;                   // the platform's message when it failed
  };
  Created create(std::string stem);
  // Removes a file that create() made, given its name.
  void remove(const std::string& filename) const;

 private:
  std::filesystem::path folder_;
  // Per stem, the suffix after the last one this run took. The names below it were all
  // taken when this run looked, so thousands of tracks of one name stay linear.
  std::unordered_map<std::string, unsigned long> next_suffix_;
};

}  // namespace split
