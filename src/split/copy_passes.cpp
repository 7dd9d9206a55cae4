#include "split/copy_passes.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "platform.h"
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
  xml::read_file(job.source, copier, [&](std::uint64_t) {
    if (job.stop_requested()) throw Stopped();
    job.between_chunks();
  });
}

namespace {

// Each thread holds a parser and buffers of its own; a few are enough to keep the cores busy.
constexpr unsigned most_threads = 4;
// While it waits for the other threads, the calling thread comes up this often.
constexpr auto waiting_interval = std::chrono::milliseconds(20);

// Ends the read of a track that a failure of an earlier track has made pointless.
struct Abandoned {};

using SourceFile = std::unique_ptr<std::FILE, decltype(&std::fclose)>;

SourceFile open_source(const std::filesystem::path& path) {
  SourceFile file(platform::open_for_reading(path), &std::fclose);
  if (!file) throw xml::ReadError(platform::error_text(errno));
  std::setvbuf(file.get(), nullptr, _IONBF, 0);  // reads are large or few
  return file;
}

// The bytes [begin, end) of a file, fewer where it ends sooner.
std::string read_bytes(std::FILE* file, std::uint64_t begin, std::uint64_t end) {
  if (!platform::seek(file, begin)) throw xml::ReadError(platform::error_text(errno));
  std::string bytes;
  char buffer[1 << 14];
  while (bytes.size() < end - begin) {
    std::size_t length = std::fread(buffer, 1, std::min<std::uint64_t>(sizeof buffer, end - begin - bytes.size()), file);
    if (length == 0 && std::ferror(file)) throw xml::ReadError(platform::error_text(errno));
    if (length == 0) break;
    bytes.append(buffer, length);
  }
  return bytes;
}

// What the threads of one copy share.
class SharedCopy {
 public:
  explicit SharedCopy(const CopyJob& job) : job_(job), order_(job.summary.tracks.size()) {}

  struct Taken {
    std::size_t track;
    OutputNamer::Created file;
  };
  // The next track that no thread has taken, with its file: files are created as tracks
  // are taken, so in document order. None once all are taken or one has failed.
  std::optional<Taken> take_track() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (failure_ || next_track_ == job_.summary.tracks.size()) return std::nullopt;
    const std::size_t track = next_track_++;
    return Taken{track, job_.namer.create(job_.stems.at(track))};
  }

  void add_result(std::size_t track, const TrackResult& result) {
    std::lock_guard<std::mutex> lock(mutex_);
    order_.add(track, result);
  }

  // Tracks after `track` are abandoned; the earliest failure is the one thrown at the end.
  void track_failed(std::size_t track, std::exception_ptr failure) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!failure_ || track < failed_track_) {
      failure_ = failure;
      failed_track_ = track;
    }
  }

  // A stop ends every thread's track, and so counts as the failure of the earliest one.
  void throw_if_abandoned(std::size_t track) {
    if (job_.stop_requested()) throw Stopped();
    std::lock_guard<std::mutex> lock(mutex_);
    if (failure_ && track > failed_track_) throw Abandoned();
  }

  std::vector<TrackResult> take_ready() {
    std::lock_guard<std::mutex> lock(mutex_);
    return order_.take_ready();
  }

  void helpers_started(unsigned count) { helpers_running_ = count; }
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

  // After a failure: the files that tracks after the failed one completed are removed, as
  // a read in one go would not have reached them; then the failure is thrown.
  void rethrow_failure() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!failure_) return;
    for (const TrackResult& written : order_.take_after(failed_track_)) {
      if (!written.error) job_.namer.remove(written.filename);
    }
    std::rethrow_exception(failure_);
  }

 private:
  const CopyJob& job_;
  std::mutex mutex_;
  std::condition_variable helpers_changed_;
  std::size_t next_track_ = 0;
  unsigned helpers_running_ = 0;
  ResultOrder order_;
  std::exception_ptr failure_;
  std::size_t failed_track_ = 0;
};

// The source's bytes around the tracks, which every track's read begins and ends with.
struct Frame {
  std::string before;
  std::string after;
};

// What a track's bytes turn out to hold when the source is not what the survey read.
xml::ReadError source_changed() { return xml::ReadError("the source changed while it was being split"); }

// Reads one track as a document of its own; `between_chunks` runs after each buffer.
void copy_track(const CopyJob& job, SharedCopy& shared, const Frame& frame, std::FILE* source,
                SharedCopy::Taken& taken, const std::function<void()>& between_chunks) {
  bool file_taken = false;
  TrackCopier copier(
      job.summary, taken.track,
      [&](std::size_t) {
        if (file_taken) throw source_changed();  // a second track in one track's bytes
        file_taken = true;
        return std::move(taken.file);
      },
      job.registry, job.line_break,
      [&](std::size_t done, const TrackResult& result) { shared.add_result(done, result); });
  xml::read_framed_range(frame.before, source, job.summary.tracks.at(taken.track).bytes, frame.after, copier,
                         between_chunks);
  if (!file_taken) throw source_changed();  // no track in its bytes
}

// Takes tracks until none is left, on any thread.
void copy_taken_tracks(const CopyJob& job, SharedCopy& shared, const Frame& frame,
                       const std::function<void()>& after_chunk) {
  std::optional<SharedCopy::Taken> taken;
  try {
    SourceFile source = open_source(job.source);
    while ((taken = shared.take_track())) {
      copy_track(job, shared, frame, source.get(), *taken, [&] {
        shared.throw_if_abandoned(taken->track);
        if (after_chunk) after_chunk();
      });
    }
  } catch (const Abandoned&) {
  } catch (...) {
    shared.track_failed(taken ? taken->track : 0, std::current_exception());
  }
}

}  // namespace

void copy_tracks_apart(const CopyJob& job) {
  SharedCopy shared(job);
  Frame frame;
  {
    SourceFile source = open_source(job.source);
    frame = {read_bytes(source.get(), 0, job.summary.root_start_tag_end),
             read_bytes(source.get(), job.summary.root_end_tag_begin, UINT64_MAX)};
  }
  auto report_ready = [&] {
    for (const TrackResult& result : shared.take_ready()) job.on_result(result);
  };
  auto keep_up = [&] {
    job.between_chunks();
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
        copy_taken_tracks(job, shared, frame, nullptr);
        shared.helper_done();
      });
    } catch (const std::system_error&) {
      shared.helper_done();  // fewer threads do the same work
    }
  }

  copy_taken_tracks(job, shared, frame, keep_up);
  while (!shared.wait_for_helpers()) keep_up();
  report_ready();
  shared.rethrow_failure();
}

}  // namespace split
