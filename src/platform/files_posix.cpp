// Files and folders through POSIX descriptors, every entry named relative to its folder's.
#include "platform/files.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <vector>

#include "platform/errors.h"

namespace platform {

Folder::AnswersWithoutSafeRenames Folder::lacks_safe_renames;

std::filesystem::path path_from_utf8(const std::string& text) { return std::filesystem::u8path(text); }

std::string path_to_utf8(const std::filesystem::path& path) { return path.u8string(); }

namespace {

std::error_code errno_error() { return {errno, std::generic_category()}; }

// Writes all of `bytes` to the descriptor `handle` from where it stands.
std::error_code write_all(std::intptr_t handle, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(static_cast<int>(handle), bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno_error();
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

// EINVAL: the file system has nothing to flush for this kind of entry.
std::error_code flush_descriptor(int descriptor) {
  if (::fsync(descriptor) == 0 || errno == EINVAL) return {};
  return errno_error();
}

std::string id_of(const struct stat& status) {
  return std::to_string(status.st_dev) + "-" + std::to_string(status.st_ino);
}

}  // namespace

bool exists(const std::filesystem::path& path) {
  std::error_code ignored;
  return std::filesystem::exists(path, ignored);
}

std::error_code create_folders(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  return error;
}

SourceFile::SourceFile(const std::filesystem::path& path)
    : handle_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
  struct stat status;
  if (handle_ < 0 || ::fstat(handle_, &status) != 0) {
    failure_ = error_text(errno_error());
  } else if (S_ISDIR(status.st_mode)) {
    failure_ = error_text(std::make_error_code(std::errc::is_a_directory));
  } else if (!S_ISREG(status.st_mode)) {
    not_regular_file_ = true;
  } else {
    return;
  }
  if (handle_ >= 0) ::close(handle_);
  handle_ = -1;
}

SourceFile::~SourceFile() {
  if (handle_ >= 0) ::close(handle_);
}

std::int64_t SourceFile::read_at(char* buffer, std::size_t size, std::uint64_t offset, std::error_code& error) const {
  ssize_t length;
  do length = ::pread(handle_, buffer, size, static_cast<off_t>(offset));
  while (length < 0 && errno == EINTR);
  if (length < 0) error = errno_error();
  return length;
}

SourceFile::Stamp SourceFile::stamp() const {
  struct stat status;
  if (::fstat(handle_, &status) != 0) return {};
  auto nanoseconds = [](const timespec& time) { return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec; };
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
          static_cast<std::uint64_t>(status.st_size), nanoseconds(status.st_mtim), nanoseconds(status.st_ctim)};
}

NewFile::~NewFile() { close(); }

std::error_code NewFile::write(std::string_view bytes) { return write_all(handle_, bytes); }

std::error_code NewFile::flush() { return flush_descriptor(static_cast<int>(handle_)); }

std::string NewFile::id(std::error_code& error) const {
  struct stat status;
  if (::fstat(static_cast<int>(handle_), &status) == 0) return id_of(status);
  error = errno_error();
  return {};
}

std::error_code NewFile::close() {
  if (handle_ == -1) return {};
  // Linux closes the descriptor even when close fails: it is never closed twice.
  const int result = ::close(static_cast<int>(handle_));
  handle_ = -1;
  return result == 0 ? std::error_code() : errno_error();
}

Folder::Folder(const std::filesystem::path& path)
    : handle_(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  // A folder that may be written but not read, a drop box: entries can still be made,
  // named and removed relative to a descriptor that only points at it.
  if (handle_ < 0 && errno == EACCES) {
    handle_ = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    only_named_in_ = handle_ >= 0;
  }
  constexpr long fuse_magic = 0x65735546;
  struct statfs file_system;
  if (handle_ < 0) {
    open_error_ = errno_error();
  } else {
    flushes_whole_file_system_ = ::fstatfs(handle_, &file_system) == 0 && file_system.f_type != fuse_magic;
  }
}

Folder::~Folder() {
  if (witness_ >= 0) ::close(witness_);
  if (handle_ >= 0) ::close(handle_);
}

std::unique_ptr<NewFile> Folder::create_new_file(const std::string& name, std::error_code& error, bool) const {
  if ((error = open_error_)) return nullptr;
  int exclusive = O_EXCL;
  if (lacks_safe_renames.shared) {
    if (holds(name)) {
      error = std::make_error_code(std::errc::file_exists);
      return nullptr;
    }
    if (lacks_safe_renames.between_steps) lacks_safe_renames.between_steps();
    exclusive = O_TRUNC;
  }
  const int fd = ::openat(handle_, name.c_str(), O_WRONLY | O_CREAT | exclusive | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = errno_error();
    return nullptr;
  }
  keep_witness(name);
  return std::unique_ptr<NewFile>(new NewFile(fd));
}

std::vector<std::error_code> Folder::flush_files(const std::vector<std::string>& names) const {
  std::vector<std::error_code> errors(names.size(), open_error_);
  if (open_error_ || names.empty()) return errors;
  // One syncfs writes a whole batch through at the cost of one file's flush, and reports
  // any write of the file system that failed since the folder was opened or last flushed
  // this way. After a failure it cannot say whose: each file then answers for itself
  // (Linux keeps a failed write-back's error for the next flush of that file, even
  // through a descriptor opened later).
  if (flushes_whole_file_system_ && ::syncfs(only_named_in_ ? witness_.load() : static_cast<int>(handle_)) == 0) {
    return errors;
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    const int file = ::openat(handle_, names[i].c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    errors[i] = file < 0 ? errno_error() : flush_descriptor(file);
    if (file >= 0) ::close(file);
  }
  return errors;
}

std::error_code Folder::flush() const {
  if (open_error_) return open_error_;
  if (!only_named_in_) return flush_descriptor(handle_);
  // Behind FUSE syncfs hands the kernel's buffers to the mount's program but asks it to
  // flush nothing: no more can be done in a drop box there.
  // Without a witness (the first file could not be opened again) nothing can be flushed.
  if (!flushes_whole_file_system_ || witness_ < 0 || ::syncfs(witness_) == 0) return {};
  return errno_error();
}

void Folder::keep_witness(const std::string& name) const {
  if (!only_named_in_ || !flushes_whole_file_system_ || witness_ >= 0) return;
  // A descriptor of its own, not a copy of the creator's: that one's lock and life are its
  // file's, and the witness serves even once its file is removed.
  int none = -1;
  const int witness = ::openat(handle_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (witness >= 0 && !witness_.compare_exchange_strong(none, witness)) ::close(witness);
}

std::error_code Folder::rename_without_replacing(const std::string& from, const std::string& to) const {
  if (open_error_) return open_error_;
  const bool as_fat = lacks_safe_renames.on;
  if (as_fat) {
    errno = EINVAL;
  } else if (::renameat2(handle_, from.c_str(), handle_, to.c_str(), RENAME_NOREPLACE) == 0) {
    return {};
  }
  if (errno != EINVAL && errno != ENOSYS) return errno_error();
  // A file system without that rename: a new link fails just as well where any entry
  // holds the name, and the temporary name is removed once the file has its own.
  if (as_fat) {
    errno = EPERM;
  } else if (::linkat(handle_, from.c_str(), handle_, to.c_str(), 0) == 0) {
    ::unlinkat(handle_, from.c_str(), 0);
    return {};
  }
  // FAT has no links (EPERM); others say so in other words.
  if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS || errno == EMLINK) {
    return std::make_error_code(std::errc::operation_not_supported);
  }
  return errno_error();
}

std::error_code Folder::copy_file(const std::string& name, NewFile& to) const {
  if (open_error_) return open_error_;
  const int from = ::openat(handle_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (from < 0) return errno_error();
  std::vector<char> piece(1 << 16);
  std::error_code error;
  for (;;) {
    if (lacks_safe_renames.between_steps) lacks_safe_renames.between_steps();
    const ssize_t length = ::read(from, piece.data(), piece.size());
    if (length < 0 && errno == EINTR) continue;
    if (length < 0) error = errno_error();
    if (length <= 0 || (error = to.write({piece.data(), static_cast<std::size_t>(length)}))) break;
  }
  ::close(from);
  return error;
}

std::unique_ptr<LockedFile> Folder::create_locked_file(const std::string& name, std::error_code& error) const {
  if ((error = open_error_)) return nullptr;
  const int fd = ::openat(handle_, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = errno_error();
    return nullptr;
  }
  ::flock(fd, LOCK_EX | LOCK_NB);  // a file system without locks: others cannot tell either
  keep_witness(name);
  return std::unique_ptr<LockedFile>(new LockedFile(*this, name, fd));
}

std::unique_ptr<LockedFile> Folder::lock_file(const std::string& name) const {
  if (open_error_) return nullptr;
  const int fd = ::openat(handle_, name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return nullptr;
  if (!lacks_safe_renames.shared && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<LockedFile>(new LockedFile(*this, name, fd));
}

std::vector<std::string> Folder::entries() const {
  std::vector<std::string> names;
  // A descriptor of its own: reading a folder moves the descriptor's offset.
  const int listed = open_error_ ? -1 : ::openat(handle_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* folder = listed < 0 ? nullptr : ::fdopendir(listed);
  if (!folder) {
    if (listed >= 0) ::close(listed);
    return names;
  }
  while (const dirent* entry = ::readdir(folder)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(folder);
  return names;
}

std::string Folder::file_id(const std::string& name) const {
  struct stat status;
  if (open_error_ || ::fstatat(handle_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
      !(S_ISREG(status.st_mode) || S_ISDIR(status.st_mode))) {
    return {};
  }
  return id_of(status);
}

std::error_code Folder::create_folder(const std::string& name) const {
  if (open_error_) return open_error_;
  return ::mkdirat(handle_, name.c_str(), 0777) == 0 ? std::error_code() : errno_error();
}

void Folder::remove_folder(const std::string& name) const {
  if (!open_error_) ::unlinkat(handle_, name.c_str(), AT_REMOVEDIR);
}

bool Folder::holds(const std::string& name) const {
  struct stat status;
  return !open_error_ && ::fstatat(handle_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

void Folder::remove(const std::string& name) const {
  if (open_error_) return;
  // smbnetfs lets go of a file a moment after its close returned, and until then the server
  // refuses to remove it: a few tries, a little apart, outlast that moment.
  for (int tries = 200; ::unlinkat(handle_, name.c_str(), 0) != 0 && errno == EBUSY && --tries > 0;) {
    ::usleep(10000);
  }
}

LockedFile::~LockedFile() {
  if (handle_ != -1) ::close(static_cast<int>(handle_));
}

std::error_code LockedFile::append(std::string_view bytes) {
  const int fd = static_cast<int>(handle_);
  if (::lseek(fd, 0, SEEK_END) < 0) return errno_error();
  if (const std::error_code error = write_all(handle_, bytes)) return error;
  return flush_descriptor(fd);
}

std::string LockedFile::content() const {
  std::string content;
  char buffer[4096];
  ssize_t length;
  while ((length = ::pread(static_cast<int>(handle_), buffer, sizeof buffer, static_cast<off_t>(content.size()))) > 0) {
    content.append(buffer, static_cast<std::size_t>(length));
  }
  return content;
}

void LockedFile::remove() {
  ::close(static_cast<int>(handle_));
  handle_ = -1;
  folder_.remove(name_);
}

}  // namespace platform
