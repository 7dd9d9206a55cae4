// The window's dealings with a POSIX desktop: xdg-open shows folders, a deleted working
// folder gives way to the home folder; TkDND delivers drops and signals end sessions, so
// those two need nothing here.
#include "platform/desktop.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform {

void open_in_file_manager(const std::filesystem::path& folder, std::function<void()> failed) {
  // The folder is one word of its own: no shell ever reads it.
  const std::string path = folder.string();
  char* const arguments[] = {const_cast<char*>("xdg-open"), const_cast<char*>(path.c_str()), nullptr};
  pid_t child = 0;
  if (::posix_spawnp(&child, "xdg-open", nullptr, nullptr, arguments, environ) != 0) return failed();
  // xdg-open answers whether a file manager took the folder by its exit status.
  std::thread([child, failed = std::move(failed)] {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failed();
  }).detach();
}

FileDrops::FileDrops(const std::string&, std::function<void(const std::vector<std::string>&)>) {}

FileDrops::~FileDrops() = default;

SessionEnd::SessionEnd(const std::string&) {}

SessionEnd::~SessionEnd() = default;

void leave_a_deleted_working_folder() {
  std::error_code gone;
  if (!std::filesystem::current_path(gone).empty() && !gone) return;
  const char* home = std::getenv("HOME");
  if (!home || ::chdir(home) != 0) (void)::chdir("/");
}

void show_start_failure(const std::string& message) { std::fprintf(stderr, "quillmere: %s\n", message.c_str()); }

}  // namespace platform
