#include "split/copy_passes.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "split/result_order.h"
#include "split/split_source.h"
#include "xml/reader.h"

namespace split {

void copy_in_one_read(const CopyJob& job) {
  ResultOrder order(job.summary.tracks.size());
  TrackCopier copier(
      job.summary, 0,
      [&](std::size_t track) { return job.chosen[track] ? job.folder.create_temporary() : TrackOutput{}; }, job.registry,
      [&](std::size_t track, TrackOutput output) {
        if (job.chosen[track]) job.track_read(track);
        order.add(track, std::move(output));
        for (ResultOrder::Ready& ready : order.take_ready()) job.on_output(ready.track, std::move(ready.output));
      });
  try {
    xml::read_file(
        job.source, copier,
        [&](std::uint64_t) {
          if (job.stop_requested()) throw Stopped();
          job.between_chunks();
        },
        job.summary.document);
  } catch (const Stopped&) {
    // Tracks inside the one being read when the stop came are complete: they keep their files.
    for (ResultOrder::Ready& done : order.take_all()) job.on_output(done.track, std::move(done.output));
    throw;
  }
}

namespace {

// While it waits for the other threads, the calling thread comes up this often.
constexpr auto waiting_interval = std::chrono::milliseconds(20);

// Ends the read of a track that a failure of an earlier track, or the end of the copy, has
// made pointless.
struct Abandoned {};

// The tracks of one copy, handed out to its threads one at a time, and what became of them.
class TrackQueue {
 public:
  explicit TrackQueue(std::size_t tracks) : tracks_(tracks), outputs_(tracks) {}

  // The next track that no thread has taken; none once all are taken or the copy ends. A
  // thread reading `alone` takes the tracks given back first, up to a failed one.
  std::optional<std::size_t> take(bool alone) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ended_ || stopped_) return std::nullopt;
    if (alone && !given_back_.empty()) {
      const auto first = std::min_element(given_back_.begin(), given_back_.end());
      const std::size_t track = *first;
      given_back_.erase(first);
      if (!failure_ || track < failed_track_) return track;
      given_back_.clear();  // all of them after the failed track, as `first` was
    }
    if (failure_ || next_track_ == tracks_) return std::nullopt;
    return next_track_++;
  }

  // A track whose read ran out of memory beside other threads' reads, to be read alone.
  void give_back(std::size_t track) {
    std::lock_guard<std::mutex> lock(mutex_);
    given_back_.push_back(track);
  }

  void add_output(std::size_t track, TrackOutput output) {
    std::lock_guard<std::mutex> lock(mutex_);
    outputs_.add(track, std::move(output));
  }

  // Tracks after `track` are abandoned; the earliest failure is the one thrown at the end.
  // A stop counts as the failure of the earliest track being read when it came.
  void fail(std::size_t track, std::exception_ptr failure, bool stopped) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!failure_ || track < failed_track_) {
      failure_ = failure;
      failed_track_ = track;
      stopped_ = stopped;
    }
  }

  // Every thread's track is abandoned from now on.
  void end() { ended_ = true; }

  void throw_if_abandoned(std::size_t track) {
    if (ended_) throw Abandoned();
    std::lock_guard<std::mutex> lock(mutex_);
    if (failure_ && track > failed_track_) throw Abandoned();
  }

  std::vector<ResultOrder::Ready> take_ready() {
    std::lock_guard<std::mutex> lock(mutex_);
    return outputs_.take_ready();
  }
  // After a stop the tracks that other threads completed keep their files; after a failure
  // they do not, as a read in one go would not have reached them.
  std::vector<ResultOrder::Ready> take_completed_if_stopped() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!stopped_) return {};
    return outputs_.take_all();
  }

  void helpers_started(unsigned count) {
    helpers_running_ = count;
    given_back_.reserve(count + 1);  // each thread gives back one track at most, with no memory to spare
  }
  void helper_done() {
    std::lock_guard<std::mutex> lock(mutex_);
    --helpers_running_;
    helpers_changed_.notify_all();
  }
  // Waits a little for the helper threads; true once they are all done.
  bool wait_for_helpers() {
    std::unique_lock<std::mutex> lock(mutex_);
    return helpers_changed_.wait_for(lock, waiting_interval, [&] { return helpers_running_ == 0; });
  }

  // Outputs of tracks after a failed one are never taken, and their files go with the queue.
  void rethrow_failure() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  const std::size_t tracks_;
  std::mutex mutex_;
  std::condition_variable helpers_changed_;
  std::size_t next_track_ = 0;
  std::vector<std::size_t> given_back_;
  unsigned helpers_running_ = 0;
  ResultOrder outputs_;
  std::exception_ptr failure_;
  std::size_t failed_track_ = 0;
  bool stopped_ = false;
  std::atomic<bool> ended_{false};
};

// The source's bytes around the tracks, which every track's read begins and ends with.
struct Frame {
  std::string before;
  std::string after;
};

// Reads one track as a document of its own; `between_chunks` runs after each buffer.
void copy_track(const CopyJob& job, TrackQueue& queue, const Frame& frame, std::size_t track,
                const std::function<void()>& between_chunks) {
  bool file_taken = false;
  TrackCopier copier(
      job.summary, track,
      [&](std::size_t) {
        if (file_taken) throw SourceChanged();  // a second track in one track's bytes
        file_taken = true;
        return job.folder.create_temporary();
      },
      job.registry,
      [&](std::size_t done, TrackOutput output) {
        job.track_read(done);
        queue.add_output(done, std::move(output));
      });
  xml::read_framed_range(frame.before, job.source, job.summary.tracks.at(track).bytes, frame.after, copier,
                         between_chunks);
  if (!file_taken) throw SourceChanged();  // no track in its bytes: not the source surveyed
}

// Takes tracks until none is left, on any thread; `alone` while no other thread reads.
void copy_taken_tracks(const CopyJob& job, TrackQueue& queue, const Frame& frame, bool alone,
                       const std::function<void()>& after_chunk) {
  std::optional<std::size_t> track;
  bool keeping_up = false;  // memory that runs out there is not the track's read's
  try {
    while ((track = queue.take(alone))) {
      if (!job.chosen[*track]) {
        queue.add_output(*track, {});
        continue;
      }
      copy_track(job, queue, frame, *track, [&] {
        if (job.stop_requested()) throw Stopped();  // ends every thread's track, as a failure of the earliest
        queue.throw_if_abandoned(*track);
        if (!after_chunk) return;
        keeping_up = true;
        after_chunk();
        keeping_up = false;
      });
    }
  } catch (const Abandoned&) {
  } catch (const Stopped&) {
    queue.fail(*track, std::current_exception(), true);
  } catch (const std::bad_alloc&) {
    if (!alone && !keeping_up) return queue.give_back(*track);  // what this thread held is free again
    queue.fail(*track, std::current_exception(), false);
  } catch (...) {
    queue.fail(*track, std::current_exception(), false);
  }
}

}  // namespace

void copy_tracks_apart(const CopyJob& job) {
  TrackQueue queue(job.summary.tracks.size());
  const Frame frame{xml::read_bytes(job.source, 0, job.summary.root_start_tag_end),
                    xml::read_bytes(job.source, job.summary.root_end_tag_begin, job.summary.document.end) +
                        job.summary.document.closing};
  auto report_ready = [&] {
    for (ResultOrder::Ready& ready : queue.take_ready()) job.on_output(ready.track, std::move(ready.output));
  };
  auto keep_up = [&] {
    job.between_chunks();
    report_ready();
  };

  const auto helpers =
      static_cast<unsigned>(std::min<std::size_t>(std::max(job.threads, 1u) - 1, job.summary.tracks.size() - 1));
  queue.helpers_started(helpers);
  std::vector<std::thread> helper_threads;
  // Whatever ends this call, the helpers are told to end and joined first.
  struct Joiner {
    TrackQueue& queue;
    std::vector<std::thread>& threads;
    ~Joiner() {
      queue.end();
      for (std::thread& thread : threads) thread.join();
    }
  } joiner{queue, helper_threads};
  for (unsigned i = 0; i < helpers; ++i) {
    try {
      helper_threads.emplace_back([&] {
        copy_taken_tracks(job, queue, frame, false, nullptr);
        queue.helper_done();
      });
    } catch (const std::system_error&) {
      queue.helper_done();  // fewer threads do the same work
    }
  }

  copy_taken_tracks(job, queue, frame, helpers == 0, keep_up);
  while (!queue.wait_for_helpers()) {
    keep_up();
    job.while_idle();
  }
  if (helpers > 0) copy_taken_tracks(job, queue, frame, true, keep_up);  // what was given back
  report_ready();
  for (ResultOrder::Ready& done : queue.take_completed_if_stopped()) job.on_output(done.track, std::move(done.output));
  queue.rethrow_failure();
}

}  // namespace split
