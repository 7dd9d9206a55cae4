// The program's only platform-specific calls: the UTF-8 boundary of paths, the checks of
// paths before a run, the source a split reads and the folder it writes into, the native
// line break, the file manager and the word of a failed start. Everything else uses
// std::filesystem.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace platform {

// Line break of written text files on this platform.
#ifdef _WIN32
inline constexpr const char* native_line_break = "\r\n";
#else
inline constexpr const char* native_line_break = "\n";
#endif

// Whether a file's name can make it a device ("CON.gpx" on Windows).
#ifdef _WIN32
inline constexpr bool file_names_can_name_devices = true;
#else
inline constexpr bool file_names_can_name_devices = false;
#endif

// Paths travel through the program as UTF-8 text; these two are the only conversions.
std::filesystem::path path_from_utf8(const std::string& text);
std::string path_to_utf8(const std::filesystem::path& path);

// Whether any entry is at `path`, and the folder `path` made with every missing folder
// above it (an error when it is not a folder afterwards): what the window checks before a
// run. Unlike std::filesystem with this C library, both also work past 260 characters on
// Windows.
bool exists(const std::filesystem::path& path);
std::error_code create_folders(const std::filesystem::path& path);

// A source file held open from the start of a split to its end and read at given offsets,
// so that any number of threads share it and the path being replaced or removed meanwhile
// changes nothing.
class SourceFile {
 public:
  // Opens `path` without waiting (a pipe or a device never holds the open up) and keeps it
  // only if it is a regular file, links followed; otherwise failure() says why.
  explicit SourceFile(const std::filesystem::path& path);
  ~SourceFile();
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;

  // Empty while the file is open.
  const std::string& failure() const { return failure_; }
  // Reads up to `size` bytes at `offset`, also beyond 2 GiB: the number read, 0 at the end,
  // or -1 with `error` set.
  std::int64_t read_at(char* buffer, std::size_t size, std::uint64_t offset, std::error_code& error) const;

  // What tells one version of the file from another.
  struct Stamp {
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // in the platform's own unit
    bool operator==(const Stamp& other) const { return size == other.size && modified == other.modified; }
  };
  // The file's stamp now; an empty one where it cannot be asked.
  Stamp stamp() const;

 private:
#ifdef _WIN32
  void* handle_;
#else
  int descriptor_;
#endif
  std::string failure_;
};

// A file that Folder::create_new_file made, open for writing until close() or its end.
class NewFile {
 public:
  ~NewFile();
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // Writes all of `bytes`.
  std::error_code write(std::string_view bytes);
  // Closes the file; what a failed close says may be the first word of a failed write.
  std::error_code close();

 private:
  friend class Folder;
  explicit NewFile(std::intptr_t handle) : handle_(handle) {}
  std::intptr_t handle_;  // the descriptor, or the Windows handle; -1 once closed
};

class Folder;

// A file of a Folder, held locked while it is open (flock on POSIX, opened without sharing
// on Windows): a run holds one for its life, so that whoever can take the lock knows that
// run is over, even if it was killed.
class LockedFile {
 public:
  // Releases the lock; the file stays.
  ~LockedFile();
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;

  // Appends `bytes` and writes them through to the disk.
  std::error_code append(std::string_view bytes);
  // Everything the file holds.
  std::string content() const;
  // Removes the file from its folder, then releases the lock.
  void remove();

 private:
  friend class Folder;
  LockedFile(const Folder& folder, std::string name, std::intptr_t handle)
      : folder_(folder), name_(std::move(name)), handle_(handle) {}
  const Folder& folder_;
  std::string name_;
  std::intptr_t handle_;  // the descriptor, or the Windows handle
};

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

  // Creates the new file `name` for writing, never opening an existing entry of any kind
  // (a dangling link included); `hidden` sets Windows' hidden attribute (elsewhere a
  // leading dot in the name hides it). On failure returns nullptr and sets `error`
  // (name_taken(error) when something has the name).
  std::unique_ptr<NewFile> create_new_file(const std::string& name, std::error_code& error, bool hidden = false) const;
  // Writes the bytes of the closed files `names` through to the disk, so that a power cut
  // or a pulled card cannot lose them any more; one error per name, empty where it is
  // flushed. A disk that reports a failed write only when it writes back reports it here.
  std::vector<std::error_code> flush_files(const std::vector<std::string>& names) const;
  // Writes the folder's entries through to the disk, so that the names given last are
  // kept too (POSIX; Windows keeps names with the files).
  std::error_code flush() const;
  // Gives the entry `from` the name `to` unless an entry of any kind holds `to`; on failure
  // the error (name_taken(error) when `to` is taken, though Windows may say otherwise;
  // std::errc::operation_not_supported where the file system can neither rename without
  // replacing nor make a hard link, as FAT and exFAT through FUSE).
  // The entry is shown (Windows keeps a hidden attribute through a rename).
  std::error_code rename_without_replacing(const std::string& from, const std::string& to) const;
  // Gives the entry `from` the name `to`, replacing whatever file is there.
  std::error_code rename_replacing(const std::string& from, const std::string& to) const;
  // For tests: every folder's file system answers as FAT through FUSE does, the rename that
  // never replaces with EINVAL and a hard link with EPERM.
  static std::atomic<bool> lacks_safe_renames;

  // Creates the new file `name`, hidden on Windows, and locks it; on failure returns nullptr
  // and sets `error`. Where the file system keeps no locks the file is made all the same.
  std::unique_ptr<LockedFile> create_locked_file(const std::string& name, std::error_code& error) const;
  // Locks the file `name`; nullptr while another process holds it, or where locks cannot be
  // taken here, so nobody can tell whether its owner lives.
  std::unique_ptr<LockedFile> lock_file(const std::string& name) const;
  // The names of the folder's entries.
  std::vector<std::string> entries() const;
  // Whether `name` is a regular file (not a link) holding nothing.
  bool holds_empty_file(const std::string& name) const;
  // Whether an entry of any kind (a dangling link included) has the name `name`.
  bool holds(const std::string& name) const;
  void remove(const std::string& name) const;

 private:
  friend class LockedFile;
  friend class LiveTemporary;
#ifdef _WIN32
  std::filesystem::path path_;
  void* handle_;  // held without delete sharing, so the folder cannot be renamed or removed
#else
  int descriptor_;
  // Whether syncfs writes the folder's files through: not behind a FUSE mount, whose
  // program keeps its own buffers that only a flush of each file reaches.
  bool flushes_whole_file_system_ = false;
#endif
  std::error_code open_error_;
};

// An entry of a Folder on this process's list of live temporary files: should the process
// be ended while the entry is listed (by SIGTERM, SIGINT or SIGHUP, or by Windows ending
// the session), it is removed on the way out, as the run would have removed it. The first
// one listed sets the signal handlers up (signals that were ignored stay ignored); on
// Windows a SessionEnd must be there. Listing and unlisting never touch the entry itself.
class LiveTemporary {
 public:
  LiveTemporary(const Folder& folder, const std::string& name);
  // Unlisted.
  ~LiveTemporary();
  LiveTemporary(const LiveTemporary&) = delete;
  LiveTemporary& operator=(const LiveTemporary&) = delete;

  // While held, an ending leaves the entry where it is, for a later run to sweep: for an
  // entry that may be in the middle of becoming something that must stay.
  void hold(bool held);

 private:
  void* slot_;
};

// While it lives, Windows ending the session (log off, shut down) removes the live
// temporaries first: the top-level window `frame_id` (as Tk's "wm frame" gives it) is told.
// Elsewhere it does nothing: the signals that end a session are handled already.
class SessionEnd {
 public:
  explicit SessionEnd(const std::string& frame_id);
  ~SessionEnd();
  SessionEnd(const SessionEnd&) = delete;
  SessionEnd& operator=(const SessionEnd&) = delete;

 private:
  void* window_ = nullptr;
};

// Shows `folder` in the desktop's file manager (Explorer on Windows, xdg-open elsewhere)
// without waiting for it. When no file manager could show it, `failed` runs, at once or
// later on a thread of its own.
void open_in_file_manager(const std::filesystem::path& folder, std::function<void()> failed);

// Files dropped from the desktop's file manager on a window, where the platform hands them
// to the program itself: on Windows. Elsewhere TkDND delivers them through Tcl, and this
// does nothing. While it lives, `dropped` gets the UTF-8 paths of each drop on the window
// `window_id` (as Tk's "winfo id" gives it) or any window inside it, on the thread that runs
// the windows.
class FileDrops {
 public:
  FileDrops(const std::string& window_id, std::function<void(const std::vector<std::string>&)> dropped);
  ~FileDrops();
  FileDrops(const FileDrops&) = delete;
  FileDrops& operator=(const FileDrops&) = delete;

 private:
  void* window_ = nullptr;
  std::function<void(const std::vector<std::string>&)> dropped_;
};

// Tells the person who started the program why it could not start: in a message box on
// Windows, where the program has no console, on the standard error stream elsewhere.
void show_start_failure(const std::string& message);

// Errors of platform calls are errno values on POSIX and Win32 error codes on Windows
// (std::system_category), or errno values of the C library (std::generic_category).
// error_text is what the system says of one, in the user's language, as UTF-8.
std::string error_text(const std::error_code& error);
// Whether `error` says that an entry already has the name.
bool name_taken(const std::error_code& error);

}  // namespace platform
