// The early flushes of a split that writes every file before it names any: each complete
// temporary handed over is written through to the disk on one of the split's workers
// meanwhile, so that naming at the end waits for little.
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/files.h"
#include "split/track_output.h"
#include "split/worker_pool.h"

namespace split {

class EarlyFlusher {
 public:
  EarlyFlusher(const platform::Folder& folder, WorkerPool& workers) : folder_(folder), jobs_(workers) {}
  // Ends the flushes once the one under way is done.
  ~EarlyFlusher();
  EarlyFlusher(const EarlyFlusher&) = delete;
  EarlyFlusher& operator=(const EarlyFlusher&) = delete;

  // Writes the complete temporary `file` through to the disk soon, on a worker; on any
  // thread. Where no worker can take it, no file is flushed early from now on.
  void flush(const OutputFile& file);
  // Ends the flushes once the one under way is done: files not flushed by then are flushed
  // as they are named. Rethrows what a flush threw.
  void stop();
  // What flushing `file` said, once the flushes have stopped; nothing where it was not
  // flushed early.
  std::optional<std::error_code> flushed(const OutputFile& file) const;
  // Seconds that flushing has taken so far.
  double seconds() const { return seconds_; }

 private:
  // A worker's job: flushes what is waiting, then what came meanwhile, until nothing does.
  void flush_waiting();

  const platform::Folder& folder_;
  std::mutex mutex_;
  std::condition_variable stopping_;
  std::vector<std::string> to_flush_;
  std::vector<unsigned long> numbers_to_flush_;
  // By temporary's number, whether it was flushed; and the few flushes that failed.
  std::vector<bool> flushed_;
  std::map<unsigned long, std::error_code> failed_;
  bool stopped_ = false;
  bool flushing_ = false;  // a job is handed over and has not ended
  std::atomic<double> seconds_{0};
  WorkerPool::Jobs jobs_;  // last, so that the jobs end before what they use goes
};

}  // namespace split
