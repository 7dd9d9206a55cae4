/*
 * Gives the rest of the program one set of calls for files, folders, the file manager, dropped
 * files and error texts, each built twice: on Win32 handles and on Linux descriptors. A Folder
 * opens its folder once, and its methods create, lock, rename, flush and list entries by name
 * inside it, handing out NewFile and LockedFile objects that own their handles. A folder that did
 * not open keeps that error, and its methods report it or do nothing. Failures travel as
 * std::error_code, made from the system's last error right after the failing call, and error_text
 * and name_taken read them later.
 */
#include "platform.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>

#include <system_error>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#include <objbase.h>
#include <commctrl.h>
#include <shellapi.h>
#else
#include <dirent.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>
// POSIX leaves the declaration of this variable to the program; posix_spawnp below hands it on, so
// that the child gets this process's environment.
extern char** environ;
#endif

namespace platform {

// One flag for all folders of the process: while it is set, the Linux rename_without_replacing
// acts as on a file system that has neither the exclusive rename nor links.
std::atomic<bool> Folder::lacks_safe_renames{false};

// On Windows a path built from a plain narrow string would be read in the ANSI code page, so UTF-8
// text has to come in through here.
std::filesystem::path path_from_utf8(const std::string& text) { return std::filesystem::u8path(text); }

std::string path_to_utf8(const std::filesystem::path& path) { return path.u8string(); }

#ifdef _WIN32
namespace {

// The first call only measures and the second fills the buffer. The length is passed explicitly,
// so no terminator is counted; for empty text both calls fail and the result stays empty.
std::wstring utf16(const std::string& text) {
  const int size = static_cast<int>(text.size());
  std::wstring converted(MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, converted.data(), static_cast<int>(converted.size()));
  return converted;
}

// Measures, then fills, as utf16 does the other way round. It takes a view, so the text needs no
// terminator.
std::string utf8(std::wstring_view text) {
  const int size = static_cast<int>(text.size());
  std::string converted(WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, converted.data(), static_cast<int>(converted.size()), nullptr,
                      nullptr);
  return converted;
}

// Has to run straight after the failed call: a later Win32 call, even a CloseHandle, may replace
// the value.
std::error_code last_error() { return {static_cast<int>(GetLastError()), std::system_category()}; }

// Writes all of `bytes` to the file `handle` from where it stands.
std::error_code write_all(std::intptr_t handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    // The count is a 32-bit DWORD, so one call is given at most 1 GiB: 2.5 GiB go out in writes of
    // 1, 1 and 0.5 GiB. The loop advances by what was really written.
    if (!WriteFile(reinterpret_cast<HANDLE>(handle), bytes.data(),
                   static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30)), &written, nullptr)) {
      return last_error();
    }
    bytes.remove_prefix(written);
  }
  return {};
}

// `path` as Windows takes it past 260 characters, whatever the machine's settings: made
// absolute and plain by GetFullPathNameW (the \\?\ form is taken literally: no "..", no
// "/"), then "\\?\C:\..." or "\\?\UNC\server\share\...".
std::wstring extended(const std::filesystem::path& path) {
  // With no buffer the call returns the size including the terminator, with one the length without
  // it: for C:\a first 5, then 4. The resize cuts the surplus character off.
  std::wstring full(GetFullPathNameW(path.c_str(), 0, nullptr, nullptr), L'\0');
  full.resize(GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr));
  if (full.empty() || full.rfind(L"\\\\?\\", 0) == 0 || full.rfind(L"\\\\.\\", 0) == 0) return path.native();
  // Dropping one of the two leading backslashes leaves the one that follows UNC: \\server\share
  // becomes \\?\UNC\server\share.
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC" + full.substr(1);
  return L"\\\\?\\" + full;
}

}  // namespace

bool exists(const std::filesystem::path& path) {
  return GetFileAttributesW(extended(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Succeeds when the folder stands there at the end, whether it was made now or before. Folders
// made on the way stay, even if the last one fails.
std::error_code create_folders(const std::filesystem::path& path) {
  const std::wstring full = extended(path);
  // Every folder on the way down, those already there included: only the last one counts.
  for (std::size_t end = full.find(L'\\', 4); end != std::wstring::npos; end = full.find(L'\\', end + 1)) {
    CreateDirectoryW(full.substr(0, end).c_str(), nullptr);
  }
  if (CreateDirectoryW(full.c_str(), nullptr)) return {};
  // Saved at once, because the attribute query below may overwrite the last error.
  const DWORD error = GetLastError();
  const DWORD attributes = GetFileAttributesW(full.c_str());
  const bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  // A plain file of that name also gives ERROR_ALREADY_EXISTS, so the entry must be a folder to
  // count as success.
  if (error == ERROR_ALREADY_EXISTS && folder) return {};
  return {static_cast<int>(error), std::system_category()};
}

// Sharing everything lets other programs write, rename or delete the file while it is open here.
// The backup flag lets a folder be opened too, so that it can be named as one below instead of
// failing as access denied.
SourceFile::SourceFile(const std::filesystem::path& path)
    : handle_(CreateFileW(extended(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)) {
  if (handle_ == INVALID_HANDLE_VALUE) {
    failure_ = error_text(last_error());
    return;
  }
  // Zeroed, because the attributes are also read on the failure path, where the query may not have
  // run: for a pipe or a device the folder bit must then be clear.
  BY_HANDLE_FILE_INFORMATION information{};
  if (GetFileType(handle_) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle_, &information) ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    failure_ = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                   ? error_text(std::make_error_code(std::errc::is_a_directory))
                   : "Not a regular file";
    // After a failure the handle is always INVALID_HANDLE_VALUE and failure_ holds the reason, so
    // the destructor has nothing left to close.
    CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }
}

SourceFile::~SourceFile() {
  if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
}

// Returns the bytes read, which may be fewer than asked, 0 at the end of the file, or -1 with
// `error` set. `error` is left untouched on success.
std::int64_t SourceFile::read_at(char* buffer, std::size_t size, std::uint64_t offset, std::error_code& error) const {
  OVERLAPPED at{};
  // The 64-bit offset is split into two halves: 0x100000010 gives Offset 0x10 and OffsetHigh 1.
  // Naming the offset in each call makes the read independent of the handle's current position.
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD length = 0;
  if (ReadFile(handle_, buffer, static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30)), &length, &at)) return length;
  // With an explicit offset, a read at or past the end fails with this code instead of reading 0
  // bytes; callers see it as a plain end of file.
  if (GetLastError() == ERROR_HANDLE_EOF) return 0;
  error = last_error();
  return -1;
}

// Size and last write time of the open file, asked through the handle, so it stays the same file
// even if the path is given to another. The time is in Windows' 100 ns steps, not in the
// nanoseconds of the Linux version.
SourceFile::Stamp SourceFile::stamp() const {
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(handle_, &information)) return {};
  return {(static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow,
          static_cast<std::int64_t>((static_cast<std::uint64_t>(information.ftLastWriteTime.dwHighDateTime) << 32) |
                                    information.ftLastWriteTime.dwLowDateTime)};
}
#else
namespace {

// Reads errno, so it must come before any other call that could change it, a close included.
std::error_code errno_error() { return {errno, std::generic_category()}; }

// Writes all of `bytes` to the descriptor `handle` from where it stands.
std::error_code write_all(std::intptr_t handle, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(static_cast<int>(handle), bytes.data(), bytes.size());
    if (written < 0) {
      // A signal arrived before anything was written: the same bytes are tried again.
      if (errno == EINTR) continue;
      return errno_error();
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

}  // namespace

// Follows links, so a link whose target is gone counts as missing, and so does a path that cannot
// be examined.
bool exists(const std::filesystem::path& path) {
  std::error_code ignored;
  return std::filesystem::exists(path, ignored);
}

std::error_code create_folders(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  return error;
}

// O_NONBLOCK keeps the open from hanging on a named pipe that has no writer. The type check below
// then turns the pipe away, as it does folders and devices.
SourceFile::SourceFile(const std::filesystem::path& path)
    : descriptor_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
  struct stat status;
  if (descriptor_ < 0 || ::fstat(descriptor_, &status) != 0) {
    failure_ = error_text(errno_error());
  } else if (!S_ISREG(status.st_mode)) {
    failure_ = S_ISDIR(status.st_mode) ? error_text(std::make_error_code(std::errc::is_a_directory)) : "Not a regular file";
  } else {
    // The one way out that keeps the descriptor; the other branches fall through to the close
    // below.
    return;
  }
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
}

SourceFile::~SourceFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

std::int64_t SourceFile::read_at(char* buffer, std::size_t size, std::uint64_t offset, std::error_code& error) const {
  ssize_t length;
  // pread takes its own offset and leaves the descriptor's alone. A read broken off by a signal is
  // repeated, so EINTR never reaches the caller.
  do length = ::pread(descriptor_, buffer, size, static_cast<off_t>(offset));
  while (length < 0 && errno == EINTR);
  if (length < 0) error = errno_error();
  return length;
}

SourceFile::Stamp SourceFile::stamp() const {
  struct stat status;
  if (::fstat(descriptor_, &status) != 0) return {};
  // Seconds and nanoseconds become one count: 2 s and 5 ns give 2000000005.
  return {static_cast<std::uint64_t>(status.st_size),
          static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}
#endif

#ifdef _WIN32
// A failure to close is lost here; whoever needs to know of it calls close() first.
NewFile::~NewFile() { close(); }

std::error_code NewFile::write(std::string_view bytes) { return write_all(handle_, bytes); }

// May be called more than once: after the first call the handle is -1, and later calls, the
// destructor's included, return success without touching anything.
std::error_code NewFile::close() {
  if (handle_ == -1) return {};
  const bool closed = CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = -1;
  return closed ? std::error_code() : last_error();
}

// Deletion is not shared, so the folder cannot be renamed or removed while this object lives. The
// methods below rely on that, as they build full paths from path_ rather than going through the
// handle.
Folder::Folder(const std::filesystem::path& path)
    : path_(extended(path)),
      handle_(CreateFileW(path_.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)) {
  if (handle_ == INVALID_HANDLE_VALUE) open_error_ = last_error();
}

Folder::~Folder() {
  if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
}

std::unique_ptr<NewFile> Folder::create_new_file(const std::string& name, std::error_code& error, bool hidden) const {
  // An assignment, not a comparison: it hands on the folder's open error, or clears whatever
  // `error` held from an earlier call.
  if ((error = open_error_)) return nullptr;
  // CREATE_NEW fails where any entry has the name, a link included.
  const HANDLE file = CreateFileW((path_ / path_from_utf8(name)).c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                  hidden ? FILE_ATTRIBUTE_HIDDEN : FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = last_error();
    return nullptr;
  }
  return std::unique_ptr<NewFile>(new NewFile(reinterpret_cast<std::intptr_t>(file)));
}

// The result has one entry for each name, in the same order; an empty entry means that the file
// was flushed. If the folder never opened, every entry holds that error.
std::vector<std::error_code> Folder::flush_files(const std::vector<std::string>& names) const {
  std::vector<std::error_code> errors(names.size(), open_error_);
  if (open_error_) return errors;
  // Flushing a whole volume needs an administrator: each file on its own.
  for (std::size_t i = 0; i < names.size(); ++i) {
    const HANDLE file = CreateFileW((path_ / path_from_utf8(names[i])).c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    // The error is taken before CloseHandle can replace it. One file that fails does not keep the
    // others from being flushed.
    if (file == INVALID_HANDLE_VALUE || !FlushFileBuffers(file)) errors[i] = last_error();
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
  return errors;
}

// Nothing is written through here: on Windows the call only tells whether the folder could be
// opened.
std::error_code Folder::flush() const { return open_error_; }

std::error_code Folder::rename_without_replacing(const std::string& from, const std::string& to) const {
  if (open_error_) return open_error_;
  // Shown before it is named: a run ended in between leaves a visible temporary rather
  // than a track's file that Explorer hides.
  const std::wstring source = path_ / path_from_utf8(from);
  const DWORD attributes = GetFileAttributesW(source.c_str());
  // The failure value has every bit set, the hidden bit too, so it must be ruled out before the
  // bit is tested.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN)) {
    SetFileAttributesW(source.c_str(), attributes & ~FILE_ATTRIBUTE_HIDDEN);
  }
  // Without MOVEFILE_REPLACE_EXISTING the move fails where any entry holds the name.
  if (MoveFileExW(source.c_str(), (path_ / path_from_utf8(to)).c_str(), 0)) return {};
  return last_error();
}

std::error_code Folder::rename_replacing(const std::string& from, const std::string& to) const {
  if (open_error_) return open_error_;
  if (MoveFileExW((path_ / path_from_utf8(from)).c_str(), (path_ / path_from_utf8(to)).c_str(),
                  MOVEFILE_REPLACE_EXISTING)) {
    return {};
  }
  return last_error();
}

std::unique_ptr<LockedFile> Folder::create_locked_file(const std::string& name, std::error_code& error) const {
  if ((error = open_error_)) return nullptr;
  // Shared only for deletion: whoever else opens it while this handle lives is refused,
  // and the end of the session can still remove it.
  const HANDLE file = CreateFileW((path_ / path_from_utf8(name)).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                  FILE_SHARE_DELETE, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = last_error();
    return nullptr;
  }
  return std::unique_ptr<LockedFile>(new LockedFile(*this, name, reinterpret_cast<std::intptr_t>(file)));
}

// Null means that the lock was not obtained, whatever the reason. Sharing nothing, the open fails
// while another handle with read, write or delete access exists, such as the one from
// create_locked_file.
std::unique_ptr<LockedFile> Folder::lock_file(const std::string& name) const {
  if (open_error_) return nullptr;
  const HANDLE file = CreateFileW((path_ / path_from_utf8(name)).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  return std::unique_ptr<LockedFile>(new LockedFile(*this, name, reinterpret_cast<std::intptr_t>(file)));
}

std::vector<std::string> Folder::entries() const {
  std::vector<std::string> names;
  if (open_error_) return names;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileExW((path_ / L"*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                         nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring_view name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(utf8(name));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

// A folder or reparse point does not count, so a link to an empty file is not taken for one.
bool Folder::holds_empty_file(const std::string& name) const {
  WIN32_FILE_ATTRIBUTE_DATA data;
  return !open_error_ &&
         GetFileAttributesExW((path_ / path_from_utf8(name)).c_str(), GetFileExInfoStandard, &data) &&
         !(data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
         data.nFileSizeHigh == 0 && data.nFileSizeLow == 0;
}

bool Folder::holds(const std::string& name) const {
  return !open_error_ && GetFileAttributesW((path_ / path_from_utf8(name)).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void Folder::remove(const std::string& name) const {
  if (!open_error_) DeleteFileW((path_ / path_from_utf8(name)).c_str());
}

LockedFile::~LockedFile() {
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

// Seeks to the end first, because content() moves the same file position. It returns success only
// after the bytes have been flushed, so a caller can rely on the record being stored before its
// next step.
std::error_code LockedFile::append(std::string_view bytes) {
  const auto file = reinterpret_cast<HANDLE>(handle_);
  if (!SetFilePointerEx(file, LARGE_INTEGER{}, nullptr, FILE_END)) return last_error();
  if (const std::error_code error = write_all(handle_, bytes)) return error;
  return FlushFileBuffers(file) ? std::error_code() : last_error();
}

std::string LockedFile::content() const {
  const auto file = reinterpret_cast<HANDLE>(handle_);
  std::string content;
  char buffer[4096];
  DWORD length = 0;
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return content;
  while (ReadFile(file, buffer, sizeof buffer, &length, nullptr) && length > 0) content.append(buffer, length);
  return content;
}

void LockedFile::remove() {
  // Marked for deletion through the handle that holds it: it goes as the lock goes.
  FILE_DISPOSITION_INFO disposition{TRUE};
  // Works because both ways of opening a LockedFile ask for DELETE access. Afterwards the object
  // is spent: the handle is -1, and the destructor does nothing.
  SetFileInformationByHandle(reinterpret_cast<HANDLE>(handle_), FileDispositionInfo, &disposition, sizeof disposition);
  CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = -1;
}
#else
NewFile::~NewFile() { close(); }

std::error_code NewFile::write(std::string_view bytes) { return write_all(handle_, bytes); }

std::error_code NewFile::close() {
  if (handle_ == -1) return {};
  // Linux closes the descriptor even when close fails: it is never closed twice.
  const int result = ::close(static_cast<int>(handle_));
  handle_ = -1;
  return result == 0 ? std::error_code() : errno_error();
}

// The names given to the methods below are resolved against this descriptor, so they keep to the
// folder that was opened even if its path is renamed meanwhile.
Folder::Folder(const std::filesystem::path& path)
    : descriptor_(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  constexpr long fuse_magic = 0x65735546;
  struct statfs file_system;
  if (descriptor_ < 0) {
    open_error_ = errno_error();
  } else {
    // Where the type cannot be read, or is the one excluded here, the flag is false and
    // flush_files goes file by file.
    flushes_whole_file_system_ = ::fstatfs(descriptor_, &file_system) == 0 && file_system.f_type != fuse_magic;
  }
}

Folder::~Folder() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

// O_EXCL makes the call fail where any entry has the name, a dangling link included. The unnamed
// parameter is the hidden attribute, which has no counterpart here.
std::unique_ptr<NewFile> Folder::create_new_file(const std::string& name, std::error_code& error, bool) const {
  if ((error = open_error_)) return nullptr;
  const int fd = ::openat(descriptor_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = errno_error();
    return nullptr;
  }
  return std::unique_ptr<NewFile>(new NewFile(fd));
}

namespace {

// EINVAL: the file system has nothing to flush for this kind of entry.
std::error_code flush_descriptor(int descriptor) {
  if (::fsync(descriptor) == 0 || errno == EINVAL) return {};
  return errno_error();
}

}  // namespace

std::vector<std::error_code> Folder::flush_files(const std::vector<std::string>& names) const {
  std::vector<std::error_code> errors(names.size(), open_error_);
  if (open_error_ || names.empty()) return errors;
  // One syncfs writes a whole batch through at the cost of one file's flush, and reports
  // any write of the file system that failed since the folder was opened or last flushed
  // this way. After a failure it cannot say whose: each file then answers for itself
  // (Linux keeps a failed write-back's error for the next flush of that file, even
  // through a descriptor opened later).
  if (flushes_whole_file_system_ && ::syncfs(descriptor_) == 0) return errors;
  // Reached without syncfs or after it failed. Files are opened for reading only, which is enough
  // for fsync; one that cannot be opened reports the open's error in its own place.
  for (std::size_t i = 0; i < names.size(); ++i) {
    const int file = ::openat(descriptor_, names[i].c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    errors[i] = file < 0 ? errno_error() : flush_descriptor(file);
    if (file >= 0) ::close(file);
  }
  return errors;
}

std::error_code Folder::flush() const { return open_error_ ? open_error_ : flush_descriptor(descriptor_); }

// Tries the exclusive rename, then link and unlink, and otherwise answers operation_not_supported,
// which tells the caller that neither way exists here. At no step is an existing `to` replaced.
std::error_code Folder::rename_without_replacing(const std::string& from, const std::string& to) const {
  if (open_error_) return open_error_;
  // Read once, so that both steps below see the same value even if the flag changes meanwhile.
  // When set, errno is given the codes a FAT volume would leave, EINVAL and then EPERM, which
  // leads to operation_not_supported.
  const bool as_fat = lacks_safe_renames;
  if (as_fat) {
    errno = EINVAL;
  } else if (::renameat2(descriptor_, from.c_str(), descriptor_, to.c_str(), RENAME_NOREPLACE) == 0) {
    return {};
  }
  // Only these two codes mean that the rename itself is not supported. EEXIST, for one, goes back
  // as it is, and name_taken recognises it.
  if (errno != EINVAL && errno != ENOSYS) return errno_error();
  // A file system without that rename: a new link fails just as well where any entry
  // holds the name, and the temporary name is removed once the file has its own.
  if (as_fat) {
    errno = EPERM;
  } else if (::linkat(descriptor_, from.c_str(), descriptor_, to.c_str(), 0) == 0) {
    ::unlinkat(descriptor_, from.c_str(), 0);
    return {};
  }
  // FAT has no links (EPERM); others say so in other words.
  if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS || errno == EMLINK) {
    return std::make_error_code(std::errc::operation_not_supported);
  }
  return errno_error();
}

std::error_code Folder::rename_replacing(const std::string& from, const std::string& to) const {
  if (open_error_) return open_error_;
  if (::renameat(descriptor_, from.c_str(), descriptor_, to.c_str()) == 0) return {};
  return errno_error();
}

std::unique_ptr<LockedFile> Folder::create_locked_file(const std::string& name, std::error_code& error) const {
  if ((error = open_error_)) return nullptr;
  const int fd = ::openat(descriptor_, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = errno_error();
    return nullptr;
  }
  ::flock(fd, LOCK_EX | LOCK_NB);  // a file system without locks: others cannot tell either
  return std::unique_ptr<LockedFile>(new LockedFile(*this, name, fd));
}

// LOCK_NB returns at once instead of waiting, so null can mean a missing file or one locked
// elsewhere. The lock belongs to this open descriptor and ends when it is closed.
std::unique_ptr<LockedFile> Folder::lock_file(const std::string& name) const {
  if (open_error_) return nullptr;
  const int fd = ::openat(descriptor_, name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return nullptr;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<LockedFile>(new LockedFile(*this, name, fd));
}

std::vector<std::string> Folder::entries() const {
  std::vector<std::string> names;
  // A descriptor of its own: reading a folder moves the descriptor's offset.
  const int listed = open_error_ ? -1 : ::openat(descriptor_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* folder = listed < 0 ? nullptr : ::fdopendir(listed);
  // Once fdopendir succeeds, the stream owns the descriptor and closedir closes it; only when it
  // fails must it be closed here.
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

bool Folder::holds_empty_file(const std::string& name) const {
  struct stat status;
  // Links are not followed, so a link to an empty file does not count.
  return !open_error_ && ::fstatat(descriptor_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISREG(status.st_mode) && status.st_size == 0;
}

// Unlike exists(), this looks at the entry itself: a link whose target is gone still holds the
// name.
bool Folder::holds(const std::string& name) const {
  struct stat status;
  return !open_error_ && ::fstatat(descriptor_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

void Folder::remove(const std::string& name) const {
  if (!open_error_) ::unlinkat(descriptor_, name.c_str(), 0);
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
  // The length gathered so far is the next offset: after a full first buffer the read goes on at
  // 4096. The descriptor's own position stays untouched. A read error ends the loop, and what was
  // read until then is returned.
  while ((length = ::pread(static_cast<int>(handle_), buffer, sizeof buffer, static_cast<off_t>(content.size()))) > 0) {
    content.append(buffer, static_cast<std::size_t>(length));
  }
  return content;
}

void LockedFile::remove() {
  // Removed while locked: nobody takes the lock of a file still to be removed.
  folder_.remove(name_);
  ::close(static_cast<int>(handle_));
  handle_ = -1;
}
#endif

#ifdef _WIN32
// `failed` runs on the calling thread where the path cannot be shown at all, but on the detached
// thread when the shell refuses. It must therefore cope with either, and whatever it refers to
// must still exist by then.
void open_in_file_manager(const std::filesystem::path& folder, std::function<void()> failed) {
  // Explorer takes no \\?\ path: a folder past 260 characters is shown through its short
  // name, where the volume keeps short names.
  std::wstring shown = folder.native();
  // MAX_PATH counts the terminator, so 259 characters is the longest path that goes on unchanged.
  if (shown.size() >= MAX_PATH) {
    const std::wstring full = extended(folder);
    std::wstring short_name(GetShortPathNameW(full.c_str(), nullptr, 0), L'\0');
    short_name.resize(GetShortPathNameW(full.c_str(), short_name.data(), static_cast<DWORD>(short_name.size())));
    // Index 7 is the backslash after UNC: \\?\UNC\server\share becomes \server\share, and the one
    // added in front restores \\server\share.
    if (short_name.rfind(L"\\\\?\\UNC\\", 0) == 0) short_name = L"\\" + short_name.substr(7);
    else if (short_name.rfind(L"\\\\?\\", 0) == 0) short_name = short_name.substr(4);
    shown = short_name;
  }
  // An empty path means that no short name could be had; a short name may also still be too long.
  if (shown.empty() || shown.size() >= MAX_PATH) return failed();
  // The shell may take its time to answer; the window does not wait for it.
  std::thread([shown, failed = std::move(failed)] {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const auto result =
        reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"explore", shown.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // Each successful CoInitializeEx, S_FALSE included, needs its own CoUninitialize; a failed one
    // must not get any.
    if (SUCCEEDED(com)) CoUninitialize();
    // ShellExecuteW reports success as a value above 32; anything up to that is an error code.
    if (result <= 32) failed();
  }).detach();
}
#else
// As on Windows, `failed` runs on the calling thread if the program cannot be started, and on the
// detached thread if it starts but ends badly.
void open_in_file_manager(const std::filesystem::path& folder, std::function<void()> failed) {
  // The folder is one word of its own: no shell ever reads it.
  const std::string path = folder.string();
  char* const arguments[] = {const_cast<char*>("xdg-open"), const_cast<char*>(path.c_str()), nullptr};
  pid_t child = 0;
  if (::posix_spawnp(&child, "xdg-open", nullptr, nullptr, arguments, environ) != 0) return failed();
  // xdg-open answers whether a file manager took the folder by its exit status.
  std::thread([child, failed = std::move(failed)] {
    int status = 0;
    // Waiting also collects the ended child, which would otherwise stay behind as a zombie. Only a
    // wait broken off by a signal is repeated.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failed();
  }).detach();
}
#endif

#ifdef _WIN32
namespace {

// Runs inside the window's message handling. `dropped` is the address of the FileDrops object's
// dropped_ member, so that object must stay in place for as long as the subclass is installed.
LRESULT CALLBACK take_dropped_files(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                    DWORD_PTR dropped) {
  if (message != WM_DROPFILES) return DefSubclassProc(window, message, wparam, lparam);
  const auto drop = reinterpret_cast<HDROP>(wparam);
  std::vector<std::string> paths;
  // The index 0xFFFFFFFF asks for the number of files instead of a name.
  for (UINT i = 0, count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0); i < count; ++i) {
    // The length returned leaves out the terminator, but the buffer size passed next must include
    // it, hence the + 1; the terminator lands on the one that the string already has.
    std::wstring path(DragQueryFileW(drop, i, nullptr, 0), L'\0');
    DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size() + 1));
    paths.push_back(path_to_utf8(path));
  }
  DragFinish(drop);
  (*reinterpret_cast<std::function<void(const std::vector<std::string>&)>*>(dropped))(paths);
  return 0;
}

}  // namespace

// The window id is read as hexadecimal, with or without 0x: "0x1a2b" gives handle 6699. Text that
// is no number makes std::stoull throw, before anything has been installed.
FileDrops::FileDrops(const std::string& window_id, std::function<void(const std::vector<std::string>&)> dropped)
    : window_(reinterpret_cast<HWND>(std::stoull(window_id, nullptr, 16))), dropped_(std::move(dropped)) {
  SetWindowSubclass(static_cast<HWND>(window_), take_dropped_files, 0, reinterpret_cast<DWORD_PTR>(&dropped_));
  DragAcceptFiles(static_cast<HWND>(window_), TRUE);
}

FileDrops::~FileDrops() {
  // The window may have been destroyed before this object; its handle must not be used then.
  if (!IsWindow(static_cast<HWND>(window_))) return;
  DragAcceptFiles(static_cast<HWND>(window_), FALSE);
  RemoveWindowSubclass(static_cast<HWND>(window_), take_dropped_files, 0);
}
#else
// Dropped files are taken on Windows only: here the callback is discarded and never called.
FileDrops::FileDrops(const std::string&, std::function<void(const std::vector<std::string>&)>) {}

FileDrops::~FileDrops() = default;
#endif

void show_start_failure(const std::string& message) {
#ifdef _WIN32
  MessageBoxW(nullptr, utf16(message).c_str(), L"Quillmere", MB_OK | MB_ICONERROR);
#else
  std::fprintf(stderr, "quillmere: %s\n", message.c_str());
#endif
}

std::string error_text(const std::error_code& error) {
#ifdef _WIN32
  // The C library's texts are English and its messages in the ANSI code page; Windows says
  // the same in the user's language, as UTF-16.
  if (error.category() == std::system_category()) {
    // FormatMessageW allocates the text and stores its address here, so LocalFree must release it.
    // If there is no text, the pointer stays null and the length 0, which makes an empty view.
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(error.value()), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring_view message(text, length);
    // System messages end in a line break, which would split the sentence that the text is put
    // into.
    while (!message.empty() && std::wstring_view(L"\r\n ").find(message.back()) != std::wstring_view::npos) {
      message.remove_suffix(1);
    }
    // Copied before the buffer is freed, because the view points into it. A code without a text
    // still gives something to show, such as "Windows error 12345".
    std::string converted = message.empty() ? "Windows error " + std::to_string(error.value()) : utf8(message);
    LocalFree(text);
    return converted;
  }
#endif
  // strerror may share one buffer between threads; the copy is made while no other call can write it.
  static std::mutex strerror_buffer;
  std::lock_guard<std::mutex> lock(strerror_buffer);
  return std::strerror(error.value());
}

// Tells a name that is already in use from any other failure of the create and rename calls above.
bool name_taken(const std::error_code& error) {
#ifdef _WIN32
  if (error.category() == std::system_category()) {
    // Windows has two codes for it: creating a file with CREATE_NEW gives the first, moving onto
    // an existing name the second.
    return error.value() == ERROR_FILE_EXISTS || error.value() == ERROR_ALREADY_EXISTS;
  }
#endif
  return error == std::errc::file_exists;
}

}  // namespace platform
