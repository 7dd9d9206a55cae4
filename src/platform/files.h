// Files and folders as a split uses them: the UTF-8 boundary of paths, the checks of paths
// before a run, the source it reads and the folder it writes into, and how this system
// writes and names files. Everything else uses std::filesystem.
#pragma once

#include <atomic>
#include <cstdint>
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
  // only if it is a regular file, links followed; otherwise failure() says why, or
  // not_regular_file() tells that the entry is none (a pipe, a device), for which the
  // platform has no description of its own.
  explicit SourceFile(const std::filesystem::path& path);
  ~SourceFile();
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;

  bool is_open() const { return handle_ != -1; }
  // The platform's description of why the file is not open; empty while it is.
  const std::string& failure() const { return failure_; }
  bool not_regular_file() const { return not_regular_file_; }
  // Reads up to `size` bytes at `offset`, also beyond 2 GiB: the number read, 0 at the end,
  // or -1 with `error` set.
  std::int64_t read_at(char* buffer, std::size_t size, std::uint64_t offset, std::error_code& error) const;

  // What tells one version of the file from another: the file's id, which a file renamed
  // into its place does not share, its size and modification time, and its change time,
  // which every write sets and nobody can put back on POSIX (a copy that keeps times, a sync
  // tool or utimensat restore the modification time only; on Windows only a program that
  // means to can set it).
  struct Stamp {
    std::uint64_t volume = 0, index = 0;  // the id: device and inode; Windows: volume serial and file index
    std::uint64_t size = 0;
    std::int64_t modified = 0, changed = 0;  // in the platform's own unit
    bool operator==(const Stamp& other) const {
      return volume == other.volume && index == other.index && size == other.size && modified == other.modified &&
             changed == other.changed;
    }
    bool operator!=(const Stamp& other) const { return !(*this == other); }
  };
  // The file's stamp now; an empty one where it cannot be asked.
  Stamp stamp() const;

 private:
  std::intptr_t handle_;  // the descriptor, or the Windows handle; -1 when not open
  std::string failure_;
  bool not_regular_file_ = false;
};

// A file that Folder::create_new_file made, open for writing until close() or its end.
class NewFile {
 public:
  ~NewFile();
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // Writes all of `bytes`.
  std::error_code write(std::string_view bytes);
  // Writes what was written through to the disk.
  std::error_code flush();
  // What tells this file from every other of its file system while it exists: device and
  // inode on POSIX, volume serial number and file index on Windows. Empty, with `error`
  // set, where it cannot be asked.
  std::string id(std::error_code& error) const;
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
// no process of this computer holds it, even one that was killed. (A share may not show a
// lock taken through another computer.)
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
  // Closes the file, then removes it from its folder (a share refuses to remove a file that
  // is open); Windows removes it as it closes.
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
  // kept too (POSIX; Windows keeps names with the files). A folder that may be written but
  // not read (a drop box) cannot be flushed itself: its whole file system is, through the
  // first file made in it.
  std::error_code flush() const;
  // Gives the entry `from` the name `to` unless an entry of any kind holds `to`; on failure
  // the error (name_taken(error) when `to` is taken, though Windows may say otherwise;
  // std::errc::operation_not_supported where the file system can neither rename without
  // replacing nor make a hard link, as FAT and exFAT through FUSE and SMB shares through
  // FUSE). The entry is shown (Windows keeps a hidden attribute through a rename).
  std::error_code rename_without_replacing(const std::string& from, const std::string& to) const;
  // Writes the bytes of the closed file `name` to `to`, from where `to` stands.
  std::error_code copy_file(const std::string& name, NewFile& to) const;

  // For tests: every folder answers as the destinations without a rename that never
  // replaces do. Set before a run; `between_steps` may change `computer` for a run it starts.
  struct AnswersWithoutSafeRenames {
    // As FAT and exFAT through FUSE: the rename that never replaces fails with EINVAL and
    // a hard link with EPERM.
    std::atomic<bool> on{false};
    // As a share that other computers mount too, through smbnetfs: a lock taken through
    // another client is not seen, so every lock can be taken, and a file is created by
    // looking whether the name is free, then (after `between_steps`) opening it to be
    // truncated (POSIX; a Windows share keeps share modes across computers and creates files
    // exclusively).
    std::atomic<bool> shared{false};
    // The name this computer goes by, where not empty.
    std::string computer;
    // Called before each piece of a file that copy_file reads, and amid a create where
    // `shared`: where another computer's run may come between two steps of this one.
    std::function<void()> between_steps;
  };
  static AnswersWithoutSafeRenames lacks_safe_renames;

  // Creates the new file `name`, hidden on Windows, and locks it; on failure returns nullptr
  // and sets `error`. Where the file system keeps no locks the file is made all the same.
  std::unique_ptr<LockedFile> create_locked_file(const std::string& name, std::error_code& error) const;
  // Locks the file `name`; nullptr while another process holds it, or where locks cannot be
  // taken here, so nobody can tell whether its owner lives.
  std::unique_ptr<LockedFile> lock_file(const std::string& name) const;
  // The names of the folder's entries; none where it cannot be read.
  std::vector<std::string> entries() const;
  // The id (as NewFile::id) of the regular file or folder `name`, not a link; empty where
  // there is none.
  std::string file_id(const std::string& name) const;
  // Makes the empty folder `name`; name_taken(error) when any entry has the name. Unlike a
  // file's, a folder's making is exclusive through every share: smbnetfs creates a file
  // without asking the server for a new one.
  std::error_code create_folder(const std::string& name) const;
  // Removes the empty folder `name`.
  void remove_folder(const std::string& name) const;
  // Whether an entry of any kind (a dangling link included) has the name `name`.
  bool holds(const std::string& name) const;
  void remove(const std::string& name) const;

 private:
  friend class LockedFile;
  friend class LiveTemporary;
  // Windows names entries by their whole path; POSIX relative to the descriptor.
  std::filesystem::path path_;
  // The descriptor, or the Windows handle, held without delete sharing so that the folder
  // cannot be renamed or removed; -1 when not open.
  std::intptr_t handle_;
  // POSIX: whether syncfs writes the folder's files through, that is, not behind a FUSE
  // mount, whose program keeps its own buffers that only a flush of each file reaches.
  bool flushes_whole_file_system_ = false;
  // POSIX: whether the folder may be written but not read, so that its descriptor serves
  // only to name entries relative to it (O_PATH): listing it finds nothing.
  bool only_named_in_ = false;
  // POSIX, in a drop box: the first file made in it, held open to flush the file system
  // through; -1 before.
  mutable std::atomic<int> witness_{-1};
  void keep_witness(const std::string& name) const;
  std::error_code open_error_;
};

}  // namespace platform
