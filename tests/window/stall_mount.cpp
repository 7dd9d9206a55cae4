/*
 * Starts the stalling file system as a child process and waits until its mount appears or the
 * process gives up. file_system_ holds the child's id while there is one to end, and 0 otherwise,
 * which makes unmount() harmless to repeat.
 */
#include "stall_mount.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Whether a file system other than its folder's is mounted at `folder`.
bool mounted_at(const fs::path& folder) {
  struct stat inside, outside;
  // A mounted file system has a device number different from that of the folder around it.
  return ::stat(folder.c_str(), &inside) == 0 && ::stat(folder.parent_path().c_str(), &outside) == 0 &&
         inside.st_dev != outside.st_dev;
}

}  // namespace

std::string StallMount::mount(const char* mode, const fs::path& backing, const fs::path& flag,
                              const fs::path& mount_point, int count) {
  if (::access("/dev/fuse", R_OK | W_OK) != 0) return "needs FUSE (/dev/fuse) for a file system that hangs";
  flag_ = flag;
  mount_point_ = mount_point;
  fs::create_directories(mount_point);
  std::vector<std::string> words = {QUILLMERE_STALL_FS, mode, backing.string(), flag.string(), mount_point.string()};
  if (count > 0) words.push_back(std::to_string(count));
  std::vector<char*> arguments;
  // These pointers lead into the strings of words, which must not change until the process is
  // started.
  for (std::string& word : words) arguments.push_back(word.data());
  arguments.push_back(nullptr);
  if (posix_spawn(&file_system_, arguments[0], nullptr, nullptr, arguments.data(), environ) != 0) {
    file_system_ = 0;
    return "cannot start " + words[0];
  }
  while (!mounted_at(mount_point)) {  // until it is mounted, or it gave up
    // WNOHANG returns 0 while the child runs. If it has exited, this call also collects it, so its
    // id is cleared.
    if (waitpid(file_system_, nullptr, WNOHANG) == file_system_) {
      file_system_ = 0;
      return "FUSE refused to mount here (it needs root or the fuse group)";
    }
    std::this_thread::yield();
  }
  return "";
}

void StallMount::unmount() {
  if (!file_system_) return;
  std::error_code ignored;
  fs::remove(flag_, ignored);  // what hangs returns
  std::string unmount = "fusermount3", lazily = "-uz", mount = mount_point_.string();
  char* arguments[] = {unmount.data(), lazily.data(), mount.data(), nullptr};
  pid_t unmounting = 0;
  if (posix_spawnp(&unmounting, unmount.c_str(), nullptr, nullptr, arguments, environ) == 0) {
    waitpid(unmounting, nullptr, 0);
  }
  // Collects the child, which ends once its file system is unmounted.
  waitpid(file_system_, nullptr, 0);
  file_system_ = 0;
}
