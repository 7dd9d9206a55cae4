// Files and folders through Windows handles, so that every failure keeps its Win32 reason.
#include "platform/files.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/errors.h"
#include "platform/windows_common.h"

namespace platform {

// Carries file and folder work out through Win32 calls, with paths in wide characters and names in
// UTF-8 at the interface. A Folder keeps its path and an open handle: entries are reached by
// joining their name to the path, while the handle keeps the folder from being renamed or deleted
// meanwhile. It hands out NewFile and LockedFile objects, which own a handle of their own, with -1
// standing for none. A failed opening stays in open_error_, which Folder's methods check before
// they touch the system. The static defined here is shared by every Folder: it can make renames
// answer as unsupported and run a callback between the steps of a copy.
Folder::AnswersWithoutSafeRenames Folder::lacks_safe_renames;

std::filesystem::path path_from_utf8(const std::string& text) { return std::filesystem::u8path(text); }

std::string path_to_utf8(const std::filesystem::path& path) { return path.u8string(); }

namespace {

// Writes all of `bytes` to the file `handle` from where it stands.
std::error_code write_all(std::intptr_t handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    // WriteFile takes a 32-bit size, so a piece is at most 1 GiB: 2.5 GiB go out as 1, 1 and 0.5.
    // Without the cap, exactly 4 GiB would be cast to 0 and the loop would never advance.
    if (!WriteFile(reinterpret_cast<HANDLE>(handle), bytes.data(),
                   static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30)), &written, nullptr)) {
      return last_error();
    }
    bytes.remove_prefix(written);
  }
  return {};
}

// Fixed widths keep the parts from running together: volume 0xabcd with index 1 and 2 gives
// "0000abcd-0000000100000002", 25 characters, which fit in the buffer with their end mark.
// NewFile::id and Folder::file_id both build their ids here, so the two can be compared.
std::string id_of(const BY_HANDLE_FILE_INFORMATION& information) {
  char id[32];
  std::snprintf(id, sizeof id, "%08lx-%08lx%08lx", information.dwVolumeSerialNumber, information.nFileIndexHigh,
                information.nFileIndexLow);
  return id;
}

}  // namespace

// Any failure to read the attributes, a refused access included, counts as not existing.
bool exists(const std::filesystem::path& path) {
  return GetFileAttributesW(extended(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::error_code create_folders(const std::filesystem::path& path) {
  const std::wstring full = extended(path);
  // Every folder on the way down, those already there included: only the last one counts.
  for (std::size_t end = full.find(L'\\', 4); end != std::wstring::npos; end = full.find(L'\\', end + 1)) {
    CreateDirectoryW(full.substr(0, end).c_str(), nullptr);
  }
  if (CreateDirectoryW(full.c_str(), nullptr)) return {};
  // Kept before the attributes are asked for, since that call may overwrite the thread's last
  // error.
  const DWORD error = GetLastError();
  const DWORD attributes = GetFileAttributesW(full.c_str());
  const bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  // The same code comes back where a file holds the name, so only a real folder there counts as
  // success.
  if (error == ERROR_ALREADY_EXISTS && folder) return {};
  return {static_cast<int>(error), std::system_category()};
}

// Others may go on writing, renaming or deleting the file while it is read. Backup semantics let a
// folder be opened too, so that it can be told apart below and reported as one.
SourceFile::SourceFile(const std::filesystem::path& path)
    : handle_(reinterpret_cast<std::intptr_t>(CreateFileW(extended(path).c_str(), GENERIC_READ,
                                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr))) {
  const auto file = reinterpret_cast<HANDLE>(handle_);
  if (file == INVALID_HANDLE_VALUE) {
    failure_ = error_text(last_error());
    return;
  }
  // Zeroed because the attributes are looked at even when the type check fails first and nothing
  // has filled them in.
  BY_HANDLE_FILE_INFORMATION information{};
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &information) ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      failure_ = error_text(std::make_error_code(std::errc::is_a_directory));
    } else {
      not_regular_file_ = true;
    }
    CloseHandle(file);
    // Keeps the destructor from closing the handle a second time.
    handle_ = -1;
  }
}

SourceFile::~SourceFile() {
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

std::int64_t SourceFile::read_at(char* buffer, std::size_t size, std::uint64_t offset, std::error_code& error) const {
  OVERLAPPED at{};
  // The offset travels in two halves: 5 GiB, 0x140000000, becomes high 1 and low 0x40000000. Each
  // read names its own place, so none depends on where an earlier one stopped.
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD length = 0;
  // At most 1 GiB is read per call, so a caller may get less than it asked for before the end of
  // the file.
  if (ReadFile(reinterpret_cast<HANDLE>(handle_), buffer, static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30)),
               &length, &at)) {
    return length;
  }
  // A read that starts at or past the end fails with this code when it is given an offset; callers
  // see it as 0 bytes, not as an error.
  if (GetLastError() == ERROR_HANDLE_EOF) return 0;
  error = last_error();
  return -1;
}

// Two stamps are meant to be compared whole: volume, file index, size, last write and last change.
// A file that cannot be queried gives an empty stamp.
SourceFile::Stamp SourceFile::stamp() const {
  const auto file = reinterpret_cast<HANDLE>(handle_);
  BY_HANDLE_FILE_INFORMATION information;
  FILE_BASIC_INFO times;
  if (!GetFileInformationByHandle(file, &information) ||
      !GetFileInformationByHandleEx(file, FileBasicInfo, &times, sizeof times)) {
    return {};
  }
  // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
  auto joined = [](DWORD high, DWORD low) { return (static_cast<std::uint64_t>(high) << 32) | low; };
  return {information.dwVolumeSerialNumber, joined(information.nFileIndexHigh, information.nFileIndexLow),
          joined(information.nFileSizeHigh, information.nFileSizeLow),
          static_cast<std::int64_t>(joined(information.ftLastWriteTime.dwHighDateTime,
                                           information.ftLastWriteTime.dwLowDateTime)),
          times.ChangeTime.QuadPart};
}

// An error from closing is lost here; a caller that needs it calls close() first.
NewFile::~NewFile() { close(); }

std::error_code NewFile::write(std::string_view bytes) { return write_all(handle_, bytes); }

std::error_code NewFile::flush() {
  return FlushFileBuffers(reinterpret_cast<HANDLE>(handle_)) ? std::error_code() : last_error();
}

std::string NewFile::id(std::error_code& error) const {
  BY_HANDLE_FILE_INFORMATION information;
  if (GetFileInformationByHandle(reinterpret_cast<HANDLE>(handle_), &information)) return id_of(information);
  error = last_error();
  return {};
}

std::error_code NewFile::close() {
  if (handle_ == -1) return {};
  const bool closed = CloseHandle(reinterpret_cast<HANDLE>(handle_));
  // Cleared whether or not closing worked, so a second close(), the destructor's included, does
  // nothing and reports success.
  handle_ = -1;
  return closed ? std::error_code() : last_error();
}

namespace {

// The folder at `path`, opened to be listed, or where it may be written but not read (a
// drop box) to add files to: either way held without delete sharing.
HANDLE open_folder(const std::filesystem::path& path) {
  HANDLE folder = INVALID_HANDLE_VALUE;
  // Adding files is tried only after listing was denied. Any other failure ends the loop at once,
  // with its reason still in place for the constructor to read.
  for (const DWORD access : {FILE_LIST_DIRECTORY, FILE_ADD_FILE}) {
    folder = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder != INVALID_HANDLE_VALUE || GetLastError() != ERROR_ACCESS_DENIED) break;
  }
  return folder;
}

}  // namespace

// The handle is opened from path_, so path_ has to be declared before handle_ in the class.
Folder::Folder(const std::filesystem::path& path)
    : path_(extended(path)), handle_(reinterpret_cast<std::intptr_t>(open_folder(path_))) {
  if (handle_ == -1) open_error_ = last_error();
}

Folder::~Folder() {
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

std::unique_ptr<NewFile> Folder::create_new_file(const std::string& name, std::error_code& error, bool hidden) const {
  // Also clears whatever error the caller passed in once the folder is known to be open.
  if ((error = open_error_)) return nullptr;
  // CREATE_NEW fails where any entry has the name, a link included.
  const HANDLE file = CreateFileW((path_ / path_from_utf8(name)).c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                  hidden ? FILE_ATTRIBUTE_HIDDEN : FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = last_error();
    return nullptr;
  }
  return std::unique_ptr<NewFile>(new NewFile(reinterpret_cast<std::intptr_t>(file)));
}

std::vector<std::error_code> Folder::flush_files(const std::vector<std::string>& names) const {
  // Each answer starts as the folder's own error: with a folder that never opened, all names
  // report it, otherwise all start as success.
  std::vector<std::error_code> errors(names.size(), open_error_);
  if (open_error_) return errors;
  // Flushing a whole volume needs an administrator: each file on its own.
  for (std::size_t i = 0; i < names.size(); ++i) {
    const HANDLE file = CreateFileW((path_ / path_from_utf8(names[i])).c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    // The reason is taken before CloseHandle, which could replace it. One file's failure leaves
    // the others to be flushed all the same.
    if (file == INVALID_HANDLE_VALUE || !FlushFileBuffers(file)) errors[i] = last_error();
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
  return errors;
}

// Issues no flush on this system: the result tells only whether the folder could be opened.
std::error_code Folder::flush() const { return open_error_; }

std::error_code Folder::rename_without_replacing(const std::string& from, const std::string& to) const {
  if (open_error_) return open_error_;
  if (lacks_safe_renames.on) return std::make_error_code(std::errc::operation_not_supported);
  // Shown before it is named: a run ended in between leaves a visible temporary rather
  // than a track's file that Explorer hides.
  const std::wstring source = path_ / path_from_utf8(from);
  const DWORD attributes = GetFileAttributesW(source.c_str());
  // Only the hidden bit is dropped, the other attributes stay. If the source is missing, this is
  // skipped and the move reports why.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN)) {
    SetFileAttributesW(source.c_str(), attributes & ~FILE_ATTRIBUTE_HIDDEN);
  }
  // Without MOVEFILE_REPLACE_EXISTING the move fails where any entry holds the name.
  if (MoveFileExW(source.c_str(), (path_ / path_from_utf8(to)).c_str(), 0)) return {};
  return last_error();
}

// Copies from the start of the named file to wherever `to` stands, and leaves flushing and closing
// it to the caller. After a failure `to` keeps the pieces already written.
std::error_code Folder::copy_file(const std::string& name, NewFile& to) const {
  if (open_error_) return open_error_;
  const HANDLE from = CreateFileW((path_ / path_from_utf8(name)).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (from == INVALID_HANDLE_VALUE) return last_error();
  std::vector<char> piece(1 << 16);
  std::error_code error;
  for (;;) {
    if (lacks_safe_renames.between_steps) lacks_safe_renames.between_steps();
    DWORD length = 0;
    if (!ReadFile(from, piece.data(), static_cast<DWORD>(piece.size()), &length, nullptr)) error = last_error();
    // Stops on a failed read, at the end, or on a failed write, in that order. A file of 100,000
    // bytes takes reads of 65,536, 34,464 and 0.
    if (error || length == 0 || (error = to.write({piece.data(), length}))) break;
  }
  CloseHandle(from);
  return error;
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

std::unique_ptr<LockedFile> Folder::lock_file(const std::string& name) const {
  if (open_error_) return nullptr;
  // Sharing nothing makes the opening itself the lock: it fails while anyone else has the file
  // open for reading, writing or deletion, as the handle from create_locked_file is. A missing
  // file gives the same null result.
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
  // The first entry came with the opening of the search, so it is handled before the next is asked
  // for. Folders are listed as well as files.
  do {
    const std::wstring_view name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(utf8(name));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

std::string Folder::file_id(const std::string& name) const {
  if (open_error_) return {};
  // Opened for its attributes alone, a link itself rather than what it points to.
  const HANDLE file = CreateFileW((path_ / path_from_utf8(name)).c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  BY_HANDLE_FILE_INFORMATION information;
  // A link has no id here and gives an empty string, like a missing entry; folders do get one.
  const bool known = GetFileInformationByHandle(file, &information) &&
                     !(information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
  CloseHandle(file);
  return known ? id_of(information) : std::string();
}

// Unlike create_folders, a name already taken is an error, and the parent is not created.
std::error_code Folder::create_folder(const std::string& name) const {
  if (open_error_) return open_error_;
  return CreateDirectoryW((path_ / path_from_utf8(name)).c_str(), nullptr) ? std::error_code() : last_error();
}

void Folder::remove_folder(const std::string& name) const {
  // Windows removes only an empty folder; one with entries stays, and the caller is not told.
  if (!open_error_) RemoveDirectoryW((path_ / path_from_utf8(name)).c_str());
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

std::error_code LockedFile::append(std::string_view bytes) {
  const auto file = reinterpret_cast<HANDLE>(handle_);
  // Goes to the end each time, because content() moves the same file pointer.
  if (!SetFilePointerEx(file, LARGE_INTEGER{}, nullptr, FILE_END)) return last_error();
  if (const std::error_code error = write_all(handle_, bytes)) return error;
  // Success means the bytes were flushed, not just handed to the system.
  return FlushFileBuffers(file) ? std::error_code() : last_error();
}

std::string LockedFile::content() const {
  const auto file = reinterpret_cast<HANDLE>(handle_);
  std::string content;
  char buffer[4096];
  DWORD length = 0;
  LARGE_INTEGER start{};
  // Leaves the pointer wherever reading stops. A read that fails midway ends the loop as the end
  // of the file does, and what was read so far is returned.
  if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return content;
  while (ReadFile(file, buffer, sizeof buffer, &length, nullptr) && length > 0) content.append(buffer, length);
  return content;
}

void LockedFile::remove() {
  // Marked for deletion through the handle that holds it: it goes as the handle closes, on
  // a share too, and nobody can open it in between.
  FILE_DISPOSITION_INFO disposition{TRUE};
  // Needs the DELETE access that both create_locked_file and lock_file ask for when they open the
  // file.
  SetFileInformationByHandle(reinterpret_cast<HANDLE>(handle_), FileDispositionInfo, &disposition, sizeof disposition);
  CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = -1;
}

}  // namespace platform
