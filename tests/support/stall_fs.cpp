// A file system with one file, source.gpx, whose bytes are those of another file and whose
// lookups and reads hang while a flag file exists: a share or a mount that stopped
// answering, for the window tests.
//   stall_fs BACKING_FILE FLAG_FILE MOUNTPOINT     (runs until unmounted)
#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <fcntl.h>
#include <unistd.h>

namespace {

const char* backing;
const char* flag;
constexpr const char* file_name = "source.gpx";

void hang_while_flagged() {
  while (access(flag, F_OK) == 0) usleep(10000);
}

int get_attributes(const char* path, struct stat* status, fuse_file_info*) {
  std::memset(status, 0, sizeof *status);
  if (std::strcmp(path, "/") == 0) {
    status->st_mode = S_IFDIR | 0755;
    status->st_nlink = 2;
    return 0;
  }
  if (std::strcmp(path + 1, file_name) != 0) return -ENOENT;
  hang_while_flagged();
  struct stat source;
  if (stat(backing, &source) != 0) return -errno;
  status->st_mode = S_IFREG | 0444;
  status->st_nlink = 1;
  status->st_size = source.st_size;
  status->st_mtim = source.st_mtim;
  return 0;
}

int read_folder(const char* path, void* entries, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags) {
  if (std::strcmp(path, "/") != 0) return -ENOENT;
  for (const char* name : {".", "..", file_name}) fill(entries, name, nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  return 0;
}

int open_file(const char* path, fuse_file_info* file) {
  if (std::strcmp(path + 1, file_name) != 0) return -ENOENT;
  file->direct_io = 1;  // no page cache: every read reaches this program
  return (file->flags & O_ACCMODE) == O_RDONLY ? 0 : -EACCES;
}

int read_file(const char*, char* buffer, size_t size, off_t offset, fuse_file_info*) {
  hang_while_flagged();
  const int source = open(backing, O_RDONLY);
  if (source < 0) return -errno;
  const ssize_t length = pread(source, buffer, size, offset);
  const int error = errno;
  close(source);
  return length < 0 ? -error : static_cast<int>(length);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  backing = argv[1];
  flag = argv[2];
  fuse_operations operations{};
  operations.getattr = get_attributes;
  operations.readdir = read_folder;
  operations.open = open_file;
  operations.read = read_file;
  // Nothing cached: every lookup and read asks this program, so each can hang.
  char* fuse_arguments[] = {argv[0], const_cast<char*>("-f"), const_cast<char*>("-o"),
                            const_cast<char*>("attr_timeout=0,entry_timeout=0,negative_timeout=0"), argv[3],
                            nullptr};
  return fuse_main(5, fuse_arguments, &operations, nullptr);
}
