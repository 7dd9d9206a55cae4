#include "split/worker_pool.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/limits.h"
#include "split/piece_reader.h"

namespace split {
namespace {

// Each reader holds a parser and buffers of its own; a few keep the cores busy.
constexpr unsigned most_readers = 4;
// What a split takes beside its readers' buffers: the survey of the tracks, the outputs
// waiting for their names, the parsers.
constexpr std::uint64_t memory_beside_readers = 16 << 20;
// Files that naming opens at once (one to flush, or on a share the file being filled and
// the temporary copied into it), on the calling thread
// while it holds a file of its own read open.
constexpr std::uint64_t files_of_naming = 2;

}  // namespace

SplitThreads split_threads() {
  const unsigned cores = std::min(platform::cores_to_run_on(), most_readers);
  const std::optional<std::uint64_t> memory = platform::memory_left();
  const std::optional<std::uint64_t> files = platform::files_left_to_open();
  const std::uint64_t thread_memory = platform::memory_of_a_thread();
  // Each reader writes one file at a time; the calling thread is running already.
  auto fit = [&](unsigned readers, bool flusher) {
    const std::uint64_t started = readers - 1 + (flusher ? 1 : 0);
    const bool memory_fits =
        !memory || memory_beside_readers + readers * most_bytes_of_a_piece_thread + started * thread_memory <= *memory;
    const bool files_fit = !files || readers + (flusher ? 1 : 0) + files_of_naming <= *files;
    return memory_fits && files_fit;
  };
  SplitThreads threads;
  threads.readers = cores;
  while (threads.readers > 1 && !fit(threads.readers, false)) --threads.readers;
  threads.flusher = fit(threads.readers, true);
  return threads;
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  waiting_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

bool WorkerPool::hand_over(Jobs& group, std::function<void()> run) {
  std::lock_guard<std::mutex> lock(mutex_);
  jobs_.push_back({&group, std::move(run)});
  if (jobs_.size() > idle_ && threads_.size() < most_workers_) {
    try {
      threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
    }
  }
  if (threads_.empty()) {
    jobs_.pop_back();
    return false;
  }
  waiting_.notify_one();
  return true;
}

void WorkerPool::work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    ++idle_;
    waiting_.wait(lock, [&] { return ending_ || !jobs_.empty(); });
    --idle_;
    if (jobs_.empty()) return;  // ending, with every job run
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    std::exception_ptr thrown;
    try {
      job.run();
    } catch (...) {
      thrown = std::current_exception();
    }
    job.run = nullptr;  // what it holds goes before its group may
    job.group->ended(thrown);
    lock.lock();
  }
}

WorkerPool::Jobs::~Jobs() {
  std::unique_lock<std::mutex> lock(mutex_);
  ended_.wait(lock, [&] { return unfinished_ == 0; });
}

bool WorkerPool::Jobs::add(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++unfinished_;
  }
  if (pool_.hand_over(*this, std::move(job))) return true;
  std::lock_guard<std::mutex> lock(mutex_);
  --unfinished_;
  return false;
}

void WorkerPool::Jobs::wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  ended_.wait(lock, [&] { return unfinished_ == 0; });
  if (thrown_) std::rethrow_exception(std::exchange(thrown_, nullptr));
}

void WorkerPool::Jobs::ended(std::exception_ptr thrown) {
  // Told under the lock: once it is released the group may be gone.
  std::lock_guard<std::mutex> lock(mutex_);
  if (!thrown_) thrown_ = thrown;
  --unfinished_;
  ended_.notify_all();
}

}  // namespace split
