// The files of a split, which appear in the destination only complete and whole.
//
// Each track is written to a temporary file that OutputFolder::create_temporary makes in
// the destination under a name no track's file can have: a leading dot, a part random to
// this run, and no ".gpx" (".quillmere-<hex>-<n>.part"). Once the track is complete,
// OutputFile::finish closes it, and OutputFolder::give_names writes a batch of such files
// through to the disk, renames each to the first free name of its stem (X.gpx, X_1.gpx
// ...) by a rename that never replaces an entry, then flushes the folder: a file has its
// track's name only once its bytes would outlast a power cut. A temporary that is never
// named is removed when its OutputFile goes, so a split that ends early, or a write that
// fails, leaves no file under a track's name.
//
// A split that writes every file before it names any hands each complete temporary to
// OutputFolder::flush_early, which writes it through on a thread of its own meanwhile, so
// that naming at the end waits for little.
//
// Where the file system can rename only by replacing (FAT and exFAT through FUSE, and SMB
// shares through FUSE, where a replacing rename leaves a moment in which another computer
// can take the name), nothing is renamed: the run claims the name by making the folder
// ".quillmere-<hash of the name>.claim", which only one run can make (smbnetfs creates a
// file for two computers at once), creates the file, and records both ids in its run file;
// the temporary's bytes are copied in and flushed, the claim and the temporary go. Once the names are kept, the run file records each such file as whole.
//
// Nothing is left behind either. While a run lives it holds its run file
// ".quillmere-<hex>.run" locked, which names its computer, its process and that process's
// start, and every temporary is on the process's list of live temporaries, which SIGTERM,
// SIGINT, SIGHUP or the end of a Windows session remove. A run that could not clean up
// (killed outright, a power cut, or a signal while a name was being filled) leaves its run
// file: the next run of the same computer into the folder, finding that process gone and
// the lock free, removes that run's temporaries, each file it was filling that is still
// the very file it created (a user's file of that name stays), and the run file. Another
// computer's run files are left alone: on a share its locks may not be seen here.
//
// Every step is taken relative to the folder held open since the start: nothing outside
// it is ever touched, and nothing is removed that a run of this program did not create.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/files.h"
#include "platform/temporaries.h"
#include "xml/writer.h"

namespace split {

struct TrackResult {
  std::string filename;
  std::optional<std::string> error;  // the platform's message when the file was not written
};

// A temporary file of a track. The first failure is kept and ends all writing; finish()
// reports it. Removed when it goes unless it was given a name.
class OutputFile final : public xml::Sink {
 public:
  // Its name is the run's name `run_name`, "-", `number`, ".part".
  OutputFile(const platform::Folder& folder, std::unique_ptr<platform::NewFile> file, const std::string& run_name,
             unsigned long number);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void write(std::string_view bytes) override;
  // Flushes and closes; on failure returns the platform's message.
  std::optional<std::string> finish();
  std::uint64_t size() const { return size_; }

 private:
  friend class OutputFolder;

  const platform::Folder& folder_;
  std::unique_ptr<platform::NewFile> file_;
  // Made when it is needed: a split may hold 100,000 of these at once.
  std::string temporary_name() const;

  const std::string& run_name_;
  unsigned long number_;
  platform::LiveTemporary listed_;
  std::error_code error_;
  std::uint64_t size_ = 0;
  bool named_ = false;
};

// A track's output once the copy is done with it: a complete temporary file, or the
// platform's message when there is none.
struct TrackOutput {
  std::unique_ptr<OutputFile> file;
  std::optional<std::string> error;
};

// An output waiting for its name, and the stem of that name.
struct FinishedTrack {
  TrackOutput output;
  std::string stem;
};

class OutputFolder {
 public:
  // Sweeps what runs that could not clean up left in `folder`, then starts this run's file.
  explicit OutputFolder(const std::filesystem::path& folder);
  // Removes the run file; every temporary has gone before.
  ~OutputFolder();
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;

  // A new temporary file, open for writing; on any thread.
  TrackOutput create_temporary();
  // Writes a complete temporary through to the disk soon, beside whatever the calling
  // thread goes on with; on any thread. Naming it needs no flush then, unless this one failed.
  void flush_early(const OutputFile& file);
  // From now on each file is flushed as it is named, with no thread beside the copy: for a
  // split that cannot have one. Before the first flush_early.
  void flush_none_early();
  // Seconds that flushing early has taken so far.
  double seconds_flushing_early() const { return seconds_flushing_early_; }
  // Names each complete temporary file after its stem once it is on the disk, or for an
  // output without a file (or whose flush failed), tells the name it would have had; the
  // results in the same order. A stem longer than longest_stem bytes is cut to it at a
  // character boundary. On the thread that names all files, in document order. The names
  // reach the disk with keep_names.
  std::vector<TrackResult> give_names(std::vector<FinishedTrack> batch);
  // Writes the names given so far through to the disk; where that fails, each of `results`
  // that has a name gets the error instead.
  void keep_names(std::vector<TrackResult>& results);
  // Removes files that give_names named, which the run must not leave after all, and
  // writes their removal through to the disk.
  void remove_named(const std::vector<std::string>& names);

 private:
  TrackResult give_name(TrackOutput output, std::string stem);
  // Makes the claim of `name`, an empty folder that only one run can make (a share may
  // create a file for two computers at once), then creates the file `name`; nullptr with
  // `error` where either is taken or fails.
  std::unique_ptr<platform::NewFile> claim_and_create(const std::string& name, std::error_code& error);
  // Copies the bytes of `temporary` into `file`, which this run has just created as `name`,
  // and flushes them; where that fails, removes it. Then gives up the name's claim.
  std::error_code fill(std::unique_ptr<platform::NewFile> file, const std::string& temporary, const std::string& name);

  platform::Folder folder_;
  std::string run_name_;  // ".quillmere-<hex>", which the run file and every temporary start with
  std::unique_ptr<platform::LockedFile> run_file_;
  std::unique_ptr<platform::LiveTemporary> run_file_listed_;
  std::error_code run_file_error_;
  bool renames_only_by_replacing_ = false;
  // The names given by copying since the names were last kept.
  std::vector<std::string> filled_;
  std::atomic<unsigned long> temporaries_{0};
  // Per stem, the suffix after the last one this run took. The names below it were all
  // taken when this run looked, so thousands of tracks of one name stay linear.
  std::unordered_map<std::string, unsigned long> next_suffix_;

  // The temporaries to flush early, and what flushing each said; the thread that flushes
  // them ends with the first naming.
  void flush_waiting_early();
  void stop_flushing_early();
  // What flushing `file` early said, once the early flushes have stopped; nothing where it
  // was not flushed early.
  std::optional<std::error_code> flushed_early(const OutputFile& file) const;
  std::mutex early_mutex_;
  std::condition_variable early_waiting_;
  std::vector<std::string> to_flush_early_;
  std::vector<unsigned long> numbers_to_flush_early_;
  std::vector<std::optional<std::error_code>> flushed_early_;  // by temporary's number
  bool early_flushing_ends_ = false;
  bool early_flusher_idle_ = false;  // waiting for a file to flush, not between two flushes
  std::atomic<double> seconds_flushing_early_{0};
  std::thread early_flusher_;
};

}  // namespace split
