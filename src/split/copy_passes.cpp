#include "split/copy_passes.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "split/result_order.h"
#include "xml/reader.h"

namespace split {

void copy_in_one_read(const CopyJob& job) {
  ResultOrder order(job.summary.tracks.size());
  TrackCopier copier(
      job.summary, 0, [&](std::size_t track) { return job.namer.create(job.stems.at(track)); }, job.registry,
      job.line_break, [&](std::size_t track, const TrackResult& result) {
        order.add(track, result);
        for (const TrackResult& ready : order.take_ready()) job.on_result(ready);
      });
  xml::read_file(job.source, copier, job.between_chunks);
}

namespace {

constexpr unsigned most_threads = 4;  // beyond this the disk, not the parsing, sets the pace
// While it waits for the other threads, the calling thread comes up this often.
constexpr auto waiting_interval = std::chrono::milliseconds(20);

// Ends the read of a track that a failure of an earlier track has made pointless.
struct Abandoned {};

// What the threads of one copy share.
class SharedCopy {
 public:
  explicit SharedCopy(std::size_t tracks) : tracks_(tracks), order_(tracks) {}

  // The next track that no thread has taken, while there is one and nothing has failed.
  std::optional<std::size_t> take_track() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (failure_ || next_track_ == tracks_) return std::nullopt;
    return next_track_++;
  }

  // Creates the file of `track` once the files of all earlier tracks have been created,
  // so that names are given in document order. `while_waiting`, if given, runs every few
  // milliseconds meanwhile.
  OutputNamer::Created create_file(std::size_t track, OutputNamer& namer, const std::string& stem,
                                   const std::function<void()>& while_waiting) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (abandons(track)) throw Abandoned();
      if (next_to_create_ == track) break;
      changed_.wait_for(lock, waiting_interval);
      if (while_waiting) {
        lock.unlock();
        while_waiting();
        lock.lock();
      }
    }
    OutputNamer::Created created = namer.create(stem);
    ++next_to_create_;
    changed_.notify_all();
    return created;
  }

  void add_result(std::size_t track, const TrackResult& result) {
    std::lock_guard<std::mutex> lock(mutex_);
    order_.add(track, result);
  }

  // The read of `track` has ended without an exception: it must have created its file.
  void track_read(std::size_t track) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (next_to_create_ <= track) {
      fail(track, std::make_exception_ptr(xml::ReadError("the source changed while it was being split")));
    }
  }

  // Tracks after `track` are abandoned; the earliest failure is the one thrown at the end.
  void track_failed(std::size_t track, std::exception_ptr failure) {
    std::lock_guard<std::mutex> lock(mutex_);
    fail(track, failure);
  }

  bool abandons(std::size_t track) const { return failure_ && track > failed_track_; }
  void throw_if_abandoned(std::size_t track) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (abandons(track)) throw Abandoned();
  }

  std::vector<TrackResult> take_ready() {
    std::lock_guard<std::mutex> lock(mutex_);
    return order_.take_ready();
  }

  void helper_done() {
    std::lock_guard<std::mutex> lock(mutex_);
    --helpers_running_;
    changed_.notify_all();
  }
  void helpers_started(unsigned count) { helpers_running_ = count; }
  // Waits a little for the helper threads; true once they are all done.
  bool wait_for_helpers() {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, waiting_interval, [&] { return helpers_running_ == 0; });
  }

  // After a failure: the files that tracks after the failed one completed are removed, as
  // a read in one go would not have reached them; then the failure is thrown.
  void rethrow_failure(const OutputNamer& namer) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!failure_) return;
    for (const TrackResult& written : order_.take_after(failed_track_)) {
      if (!written.error) namer.remove(written.filename);
    }
    std::rethrow_exception(failure_);
  }

 private:
  void fail(std::size_t track, std::exception_ptr failure) {
    if (!failure_ || track < failed_track_) {
      failure_ = failure;
      failed_track_ = track;
    }
    changed_.notify_all();
  }

  const std::size_t tracks_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t next_track_ = 0;
  std::size_t next_to_create_ = 0;
  unsigned helpers_running_ = 0;
  ResultOrder order_;
  std::exception_ptr failure_;
  std::size_t failed_track_ = 0;
};

// Reads one track from the source's bytes around it; `between_chunks` runs after each buffer.
void copy_track(const CopyJob& job, SharedCopy& shared, std::size_t track,
                const std::function<void()>& between_chunks, const std::function<void()>& while_waiting) {
  const SourceSummary& summary = job.summary;
  TrackCopier copier(
      summary, track,
      [&](std::size_t opened) {
        // A second track in a track's bytes: the source is not what the survey read.
        if (opened != track) throw xml::ReadError("the source changed while it was being split");
        return shared.create_file(track, job.namer, job.stems.at(track), while_waiting);
      },
      job.registry, job.line_break,
      [&](std::size_t done, const TrackResult& result) { shared.add_result(done, result); });
  xml::read_file_ranges(job.source,
                        {{0, summary.root_start_tag_end},
                         summary.tracks.at(track).bytes,
                         {summary.root_end_tag_begin, UINT64_MAX}},
                        copier, between_chunks);
}

// Takes tracks until none is left, on any thread.
void copy_taken_tracks(const CopyJob& job, SharedCopy& shared, const std::function<void()>& after_chunk,
                       const std::function<void()>& while_waiting) {
  while (std::optional<std::size_t> track = shared.take_track()) {
    try {
      copy_track(
          job, shared, *track,
          [&] {
            shared.throw_if_abandoned(*track);
            if (after_chunk) after_chunk();
          },
          while_waiting);
      shared.track_read(*track);
    } catch (const Abandoned&) {
      return;
    } catch (...) {
      shared.track_failed(*track, std::current_exception());
      return;
    }
  }
}

}  // namespace

void copy_tracks_apart(const CopyJob& job) {
  SharedCopy shared(job.summary.tracks.size());
  auto report_ready = [&] {
    for (const TrackResult& result : shared.take_ready()) job.on_result(result);
  };
  auto keep_up = [&] {
    if (job.between_chunks) job.between_chunks();
    report_ready();
  };

  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, most_threads);
  const auto helpers = static_cast<unsigned>(std::min<std::size_t>(threads - 1, job.summary.tracks.size() - 1));
  shared.helpers_started(helpers);
  std::vector<std::thread> helper_threads;
  // Whatever ends this call, the helpers are joined first; they stop soon after a failure.
  struct Joiner {
    std::vector<std::thread>& threads;
    ~Joiner() {
      for (std::thread& thread : threads) thread.join();
    }
  } joiner{helper_threads};
  for (unsigned i = 0; i < helpers; ++i) {
    try {
      helper_threads.emplace_back([&] {
        copy_taken_tracks(job, shared, nullptr, nullptr);
        shared.helper_done();
      });
    } catch (const std::system_error&) {
      shared.helper_done();  // fewer threads do the same work
    }
  }

  copy_taken_tracks(job, shared, keep_up, keep_up);
  while (!shared.wait_for_helpers()) keep_up();
  report_ready();
  shared.rethrow_failure(job.namer);
}

}  // namespace split
