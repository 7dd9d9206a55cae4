/*
 * Reads a file's access and modification times into 64-bit counts and sets them on a file again,
 * with one implementation for Windows and one for POSIX. rewrite_keeping_times() uses both halves
 * around an overwrite in place.
 */
#include "file_times.h"

#include <fstream>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#endif

#include "platform/files.h"

namespace fs = std::filesystem;

#ifdef _WIN32
namespace {

// The low half is cut off by the cast and the high half shifted down: 0x100000002 gives low 2 and
// high 1.
FILETIME file_time(std::int64_t ticks) {
  return {static_cast<DWORD>(ticks), static_cast<DWORD>(static_cast<std::uint64_t>(ticks) >> 32)};
}
std::int64_t ticks(const FILETIME& time) {
  // The high half is widened before the shift, which would not be defined on 32 bits.
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

}  // namespace

FileTimes::FileTimes(const fs::path& path) : accessed_(0), modified_(0) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) throw fs::filesystem_error("times", path, {});
  accessed_ = ticks(data.ftLastAccessTime);
  modified_ = ticks(data.ftLastWriteTime);
}

void FileTimes::put_on(const fs::path& path) const {
  const HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
  const FILETIME accessed = file_time(accessed_), modified = file_time(modified_);
  // The null pointer leaves the creation time as it is.
  const bool set = file != INVALID_HANDLE_VALUE && SetFileTime(file, nullptr, &accessed, &modified);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  if (!set) throw fs::filesystem_error("times", path, {});
}
#else
FileTimes::FileTimes(const fs::path& path) : accessed_(0), modified_(0) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) throw fs::filesystem_error("times", path, {errno, std::generic_category()});
  accessed_ = static_cast<std::int64_t>(status.st_atim.tv_sec) * 1000000000 + status.st_atim.tv_nsec;
  modified_ = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
}

void FileTimes::put_on(const fs::path& path) const {
  // Undoes the sum made in the constructor: 1500000000 becomes 1 second and 500000000 nanoseconds.
  const timespec times[2] = {{static_cast<time_t>(accessed_ / 1000000000), static_cast<long>(accessed_ % 1000000000)},
                             {static_cast<time_t>(modified_ / 1000000000), static_cast<long>(modified_ % 1000000000)}};
  if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) {
    throw fs::filesystem_error("times", path, {errno, std::generic_category()});
  }
}
#endif

void rewrite_keeping_times(const fs::path& path, const std::string& content) {
  // Both the times and the change stamp must be taken before the write, which alters them.
  const FileTimes times(path);
  const std::int64_t changed = platform::SourceFile(path).stamp().changed;
  {
    // Opening for reading as well keeps the old content from being truncated, so shorter content
    // would leave the old tail.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);  // the same file, not a new one
    file.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!file.flush()) throw fs::filesystem_error("rewrite", path, {});
  }
  // The file is closed by now, so no late write can move the modification time again.
  do times.put_on(path);
  while (platform::SourceFile(path).stamp().changed == changed);
}
