// The program's only platform-specific calls: the UTF-8 boundary of paths, opening files,
// seeking in them, the folder a split writes into, the native line break and the file
// manager. Everything else uses std::filesystem.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace platform {

// Line break of written text files on this platform.
#ifdef _WIN32
inline constexpr const char* native_line_break = "\r\n";
#else
inline constexpr const char* native_line_break = "\n";
#endif

// Paths travel through the program as UTF-8 text; these two are the only conversions.
std::filesystem::path path_from_utf8(const std::string& text);
std::string path_to_utf8(const std::filesystem::path& path);

// Opens an existing file for binary reading; nullptr with errno set on failure.
std::FILE* open_for_reading(const std::filesystem::path& path);

// Moves to byte `offset` of a file opened for reading, also beyond 2 GiB; false with errno
// set on failure.
bool seek(std::FILE* file, std::uint64_t offset);

// A folder held open from the start of a split to its end. Its entries are created,
// renamed and removed relative to it, never through a link at their own name: a folder
// renamed or swapped for a link meanwhile changes nothing. Entry names are UTF-8.
class Folder {
 public:
  // Opens the folder at `path` (a link there is followed once, now). When it cannot be
  // opened, every operation fails with the reason.
  explicit Folder(const std::filesystem::path& path);
  ~Folder();
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  // Creates the new file `name` for binary writing, never opening an existing entry of any
  // kind (a dangling link included). On failure returns nullptr and sets `error` to errno.
  std::FILE* create_new_file(const std::string& name, int& error) const;
  // Gives the entry `from` the name `to` unless an entry of any kind holds `to`: 0, or an
  // errno value (EEXIST when `to` is taken).
  int rename_without_replacing(const std::string& from, const std::string& to) const;
  // Whether an entry of any kind (a dangling link included) has the name `name`.
  bool holds(const std::string& name) const;
  void remove(const std::string& name) const;

 private:
#ifdef _WIN32
  std::filesystem::path path_;
  void* handle_;  // held without delete sharing, so the folder cannot be renamed or removed
#else
  int descriptor_;
#endif
  int open_error_ = 0;
};

// Shows `folder` in the desktop's file manager (Explorer on Windows, xdg-open elsewhere)
// without waiting for it; throws std::system_error when it cannot be started.
void open_in_file_manager(const std::filesystem::path& folder);

// The platform's description of an errno value.
std::string error_text(int error);

}  // namespace platform
