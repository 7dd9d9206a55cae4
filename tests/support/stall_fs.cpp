// A file system that stops answering on demand: a share or a mount whose server went away,
// for the tests of a run whose source or destination hangs. While the flag file exists,
// every call hangs; a call whose process is being killed is let go (it fails EINTR), as
// the kernel's own network file systems and FUSE ones that honour interrupts do.
//   stall_fs source BACKING_FILE FLAG_FILE MOUNTPOINT [COUNT]
//     one file, source.gpx, with BACKING_FILE's bytes, read only; the COUNT-th read of it
//     creates the flag file (none does without COUNT)
//   stall_fs folder BACKING_FOLDER FLAG_FILE MOUNTPOINT [COUNT]
//     BACKING_FOLDER itself, to read and write; the COUNT-th write creates the flag file
// It runs until it is unmounted.
#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

const char* backing;
const char* flag;
std::atomic<long> calls_until_flag{0};  // reads or writes left until the flag is made; 0: never
int backing_folder = -1;
constexpr const char* file_name = "source.gpx";

// Hangs while the flag is there; false when the caller is being killed meanwhile.
bool answered() {
  while (access(flag, F_OK) == 0) {
    if (fuse_interrupted()) return false;
    usleep(10000);
  }
  return true;
}

// Counts a read or a write, and makes the flag at the chosen one.
void count_call() {
  if (calls_until_flag.load() > 0 && --calls_until_flag == 0) close(open(flag, O_CREAT | O_WRONLY, 0644));
}

int failure(int result) { return result < 0 ? -errno : result; }

// A path of the mount as a path inside the backing folder.
std::string inside(const char* path) { return path[1] ? std::string(path + 1) : std::string("."); }

namespace source {

int get_attributes(const char* path, struct stat* status, fuse_file_info*) {
  std::memset(status, 0, sizeof *status);
  if (std::strcmp(path, "/") == 0) {
    status->st_mode = S_IFDIR | 0755;
    status->st_nlink = 2;
    return 0;
  }
  if (std::strcmp(path + 1, file_name) != 0) return -ENOENT;
  if (!answered()) return -EINTR;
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
  count_call();
  if (!answered()) return -EINTR;
  const int source = open(backing, O_RDONLY);
  if (source < 0) return -errno;
  const ssize_t length = pread(source, buffer, size, offset);
  const int error = errno;
  close(source);
  return length < 0 ? -error : static_cast<int>(length);
}

fuse_operations operations() {
  fuse_operations o{};
  o.getattr = get_attributes;
  o.readdir = read_folder;
  o.open = open_file;
  o.read = read_file;
  return o;
}

}  // namespace source

// Every call goes to the backing folder through its handle, once answered.
namespace folder {

int get_attributes(const char* path, struct stat* status, fuse_file_info*) {
  if (!answered()) return -EINTR;
  return failure(fstatat(backing_folder, inside(path).c_str(), status, AT_SYMLINK_NOFOLLOW));
}

int read_folder(const char* path, void* entries, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags) {
  if (!answered()) return -EINTR;
  const int handle = openat(backing_folder, inside(path).c_str(), O_RDONLY | O_DIRECTORY);
  if (handle < 0) return -errno;
  DIR* listing = fdopendir(handle);
  while (const dirent* entry = readdir(listing)) fill(entries, entry->d_name, nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  closedir(listing);
  return 0;
}

int make_folder(const char* path, mode_t mode) {
  if (!answered()) return -EINTR;
  return failure(mkdirat(backing_folder, inside(path).c_str(), mode));
}

int open_file(const char* path, fuse_file_info* file) {
  if (!answered()) return -EINTR;
  file->direct_io = 1;  // every write reaches this program
  const int handle = openat(backing_folder, inside(path).c_str(), file->flags & ~O_NOFOLLOW);
  if (handle < 0) return -errno;
  file->fh = static_cast<uint64_t>(handle);
  return 0;
}

int create_file(const char* path, mode_t mode, fuse_file_info* file) {
  if (!answered()) return -EINTR;
  file->direct_io = 1;
  const int handle = openat(backing_folder, inside(path).c_str(), file->flags | O_CREAT, mode);
  if (handle < 0) return -errno;
  file->fh = static_cast<uint64_t>(handle);
  return 0;
}

int read_file(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* file) {
  if (!answered()) return -EINTR;
  return failure(static_cast<int>(pread(static_cast<int>(file->fh), buffer, size, offset)));
}

int write_file(const char*, const char* bytes, size_t size, off_t offset, fuse_file_info* file) {
  count_call();
  if (!answered()) return -EINTR;
  return failure(static_cast<int>(pwrite(static_cast<int>(file->fh), bytes, size, offset)));
}

int flush_file(const char*, int, fuse_file_info* file) {
  if (!answered()) return -EINTR;
  return failure(fsync(static_cast<int>(file->fh)));
}

int release_file(const char*, fuse_file_info* file) { return failure(close(static_cast<int>(file->fh))); }

int lock_file(const char*, fuse_file_info* file, int operation) {
  if (!answered()) return -EINTR;
  return failure(flock(static_cast<int>(file->fh), operation));
}

int remove_file(const char* path) {
  if (!answered()) return -EINTR;
  return failure(unlinkat(backing_folder, inside(path).c_str(), 0));
}

int remove_folder(const char* path) {
  if (!answered()) return -EINTR;
  return failure(unlinkat(backing_folder, inside(path).c_str(), AT_REMOVEDIR));
}

int rename_entry(const char* from, const char* to, unsigned int flags) {
  if (!answered()) return -EINTR;
  return failure(renameat2(backing_folder, inside(from).c_str(), backing_folder, inside(to).c_str(), flags));
}

int link_entry(const char* from, const char* to) {
  if (!answered()) return -EINTR;
  return failure(linkat(backing_folder, inside(from).c_str(), backing_folder, inside(to).c_str(), 0));
}

int file_system_figures(const char*, struct statvfs* figures) {
  if (!answered()) return -EINTR;
  return failure(fstatvfs(backing_folder, figures));
}

fuse_operations operations() {
  fuse_operations o{};
  o.getattr = get_attributes;
  o.readdir = read_folder;
  o.mkdir = make_folder;
  o.open = open_file;
  o.create = create_file;
  o.read = read_file;
  o.write = write_file;
  o.fsync = [](const char* path, int data_only, fuse_file_info* file) { return flush_file(path, data_only, file); };
  o.release = release_file;
  o.flock = lock_file;
  o.unlink = remove_file;
  o.rmdir = remove_folder;
  o.rename = rename_entry;
  o.link = link_entry;
  o.statfs = file_system_figures;
  return o;
}

}  // namespace folder

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) return 2;
  const std::string mode = argv[1];
  backing = argv[2];
  flag = argv[3];
  if (argc == 6) calls_until_flag = std::atol(argv[5]);
  fuse_operations operations;
  if (mode == "source") {
    operations = source::operations();
  } else if (mode == "folder") {
    if ((backing_folder = open(backing, O_RDONLY | O_DIRECTORY)) < 0) return 2;
    operations = folder::operations();
  } else {
    return 2;
  }
  // Nothing cached: every lookup and read asks this program, so each can hang.
  char* fuse_arguments[] = {argv[0], const_cast<char*>("-f"), const_cast<char*>("-o"),
                            const_cast<char*>("attr_timeout=0,entry_timeout=0,negative_timeout=0"), argv[4],
                            nullptr};
  return fuse_main(5, fuse_arguments, &operations, nullptr);
}
