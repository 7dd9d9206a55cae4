// A file's times as a copy that keeps them, or a sync tool, carries them over: the access
// and modification times, exactly. The change time is the system's own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

class FileTimes {
 public:
  explicit FileTimes(const std::filesystem::path& path);
  // Gives the file at `path` these times.
  void put_on(const std::filesystem::path& path) const;

 private:
  std::int64_t accessed_, modified_;  // POSIX: nanoseconds since 1970; Windows: FILETIME's ticks
};

// Writes `content`, as long as the file, over the file at `path` in place, and puts its times
// back: only its change time tells. Where the clock that change times are taken from has not
// moved on since the file's last change, the times are put back again until it has, as they
// would be by a rewrite a moment later.
void rewrite_keeping_times(const std::filesystem::path& path, const std::string& content);
