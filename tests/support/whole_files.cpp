#include "whole_files.h"

#include <algorithm>
#include <fstream>

#include "platform/files.h"

std::string read_file(const std::filesystem::path& path) {
  // Read as the split reads its source: Windows lets the file be renamed or removed
  // meanwhile, so a test that looks at a run's files never makes the run's renames fail.
  const platform::SourceFile file(path);
  std::string bytes;
  char buffer[1 << 16];
  std::error_code error;
  for (std::int64_t read; (read = file.read_at(buffer, sizeof buffer, bytes.size(), error)) > 0;) {
    bytes.append(buffer, static_cast<std::size_t>(read));
  }
  return bytes;
}

void write_file(const std::filesystem::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

std::vector<std::string> files_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().u8string());
  std::sort(names.begin(), names.end());
  return names;
}
