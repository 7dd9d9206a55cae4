#include "platform.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>

#include <system_error>
#include <thread>

#ifdef _WIN32
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
#include <shellapi.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace platform {

std::filesystem::path path_from_utf8(const std::string& text) { return std::filesystem::u8path(text); }

std::string path_to_utf8(const std::filesystem::path& path) { return path.u8string(); }

std::FILE* open_for_reading(const std::filesystem::path& path) {
#ifdef _WIN32
  return _wfopen(path.c_str(), L"rb");
#else
  return std::fopen(path.c_str(), "rb");
#endif
}

bool seek(std::FILE* file, std::uint64_t offset) {
#ifdef _WIN32
  return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET) == 0;
#else
  return ::fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

std::FILE* create_new_file(const std::filesystem::path& path, int& error) {
#ifdef _WIN32
  int fd = -1;
  error = _wsopen_s(&fd, path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _SH_DENYNO,
                    _S_IREAD | _S_IWRITE);
  if (error != 0) return nullptr;
  std::FILE* file = _fdopen(fd, "wb");
  if (!file) { error = errno; _close(fd); }
  return file;
#else
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) { error = errno; return nullptr; }
  std::FILE* file = ::fdopen(fd, "wb");
  if (!file) { error = errno; ::close(fd); }
  return file;
#endif
}

void open_in_file_manager(const std::filesystem::path& folder) {
#ifdef _WIN32
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"explore", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (result <= 32) throw std::system_error(static_cast<int>(GetLastError()), std::system_category());
#else
  // The folder is one word of its own: no shell ever reads it.
  const std::string path = folder.string();
  char* const arguments[] = {const_cast<char*>("xdg-open"), const_cast<char*>(path.c_str()), nullptr};
  pid_t child = 0;
  if (int error = ::posix_spawnp(&child, "xdg-open", nullptr, nullptr, arguments, environ)) {
    throw std::system_error(error, std::generic_category());
  }
  std::thread([child] { ::waitpid(child, nullptr, 0); }).detach();  // reaped whenever it ends
#endif
}

std::string error_text(int error) {
  // strerror may share one buffer between threads; the copy is made while no other call can write it.
  static std::mutex strerror_buffer;
  std::lock_guard<std::mutex> lock(strerror_buffer);
  return std::strerror(error);
}

}  // namespace platform
