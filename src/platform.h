// The program's only platform-specific calls: the UTF-8 boundary of paths, opening files,
// seeking in them, exclusive creation, the native line break and the file manager. Everything else uses std::filesystem.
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

// Creates a new file for binary writing, never opening an existing entry of any kind
// (a dangling link included). On failure returns nullptr and sets `error` to errno.
std::FILE* create_new_file(const std::filesystem::path& path, int& error);

// Shows `folder` in the desktop's file manager (Explorer on Windows, xdg-open elsewhere)
// without waiting for it; throws std::system_error when it cannot be started.
void open_in_file_manager(const std::filesystem::path& folder);

// The platform's description of an errno value.
std::string error_text(int error);

}  // namespace platform
