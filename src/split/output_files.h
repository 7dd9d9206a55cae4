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
// OutputFolder::flush_early, which writes it through on one of the split's workers
// meanwhile, so that naming at the end waits for little.
//
// Where the file system can rename only by replacing, nothing is renamed: the run claims
// each name and fills it by copying (name_claims.h).
//
// Nothing is left behind either. While a run lives it holds its run file (run_file.h)
// locked, and every temporary is on the process's list of live temporaries, which SIGTERM,
// SIGINT, SIGHUP or the end of a Windows session remove. What a run that could not clean up
// leaves, the next run of the same computer into the folder sweeps (run_sweep.h).
//
// Every step is taken relative to the folder held open since the start: nothing outside
// it is ever touched, and nothing is removed that a run of this program did not create.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/files.h"
#include "split/early_flusher.h"
#include "split/name_claims.h"
#include "split/output_names.h"
#include "split/run_file.h"
#include "split/track_output.h"
#include "split/worker_pool.h"

namespace split {

class OutputFolder {
 public:
  // Sweeps what runs that could not clean up left in `folder`, then starts this run's file.
  explicit OutputFolder(const std::filesystem::path& folder);
  // Ends the workers, then removes the run file; every temporary has gone before.
  ~OutputFolder() = default;
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;

  // Starts the split's workers as `threads` allows: the readers beside the calling thread,
  // and the flusher; without a flusher each file is flushed as it is named. Once, before
  // the first read or flush_early. The workers live as long as the folder whose files they
  // work on.
  void start_workers(const SplitThreads& threads);
  // The split's workers, which read beside the calling thread and flush; once started.
  WorkerPool& workers() { return *workers_; }
  // A new temporary file, open for writing; on any thread.
  TrackOutput create_temporary();
  // Writes a complete temporary through to the disk soon, beside whatever the calling
  // thread goes on with; on any thread. Naming it needs no flush then, unless this one failed.
  void flush_early(const OutputFile& file);
  // Seconds that flushing early has taken so far.
  double seconds_flushing_early() const { return flusher_ ? flusher_->seconds() : 0; }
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
  // What flushing `file` early said, once the early flushes have stopped.
  std::optional<std::error_code> flushed_early(const OutputFile& file) const;

  platform::Folder folder_;
  std::string run_name_;  // ".quillmere-<hex>", which the run file and every temporary start with
  RunFile run_file_;
  NameClaims claims_;
  OutputNames names_;
  std::atomic<unsigned long> temporaries_{0};
  std::unique_ptr<WorkerPool> workers_;
  std::unique_ptr<EarlyFlusher> flusher_;  // on the workers, once they start
};

}  // namespace split
