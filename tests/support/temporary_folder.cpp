#include "temporary_folder.h"

#include <cstdio>
#include <random>

std::filesystem::path new_temporary_folder(const std::string& prefix) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  char digits[17];
  for (;;) {
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(random()));
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / (prefix + digits);
    // create_directory is false, without an error, where the name is taken.
    if (std::filesystem::create_directory(folder)) return folder;
  }
}
