/*
 * Files handed over wait in a queue under the mutex; one worker job at a time takes the whole
 * queue, flushes it unlocked and records each result by file number. The job ends once it finds
 * the queue empty, and the next file handed over starts another. Results are read without the
 * lock, so stop() must come before flushed().
 */
#include "split/early_flusher.h"

#include <chrono>

namespace split {
namespace {

// The least time between two flushes beside a copy.
constexpr auto flush_interval = std::chrono::milliseconds(100);

}  // namespace

EarlyFlusher::~EarlyFlusher() {
  std::lock_guard<std::mutex> lock(mutex_);
  stopped_ = true;
  stopping_.notify_all();
}

void EarlyFlusher::flush(const OutputFile& file) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (stopped_) return;
  if (!flushing_) {
    // The job needs the mutex held here, so it cannot look at the queue before this file is in it.
    if (!jobs_.add([this] { flush_waiting(); })) {
      stopped_ = true;  // every file is flushed as it is named
      return;
    }
    flushing_ = true;
  }
  to_flush_.push_back(file.temporary_name());
  numbers_to_flush_.push_back(file.number());
}

void EarlyFlusher::flush_waiting() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopped_ && !to_flush_.empty()) {
    const std::vector<std::string> names = std::move(to_flush_);
    const std::vector<unsigned long> numbers = std::move(numbers_to_flush_);
    to_flush_.clear();
    numbers_to_flush_.clear();
    lock.unlock();
    const auto start = std::chrono::steady_clock::now();
    const std::vector<std::error_code> errors = folder_.flush_files(names);
    seconds_ = seconds_ + std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    lock.lock();
    for (std::size_t i = 0; i < names.size(); ++i) {
      // Numbers may come in any order: 5 on an empty vector makes six entries, and only the last
      // becomes true.
      if (numbers[i] >= flushed_.size()) flushed_.resize(numbers[i] + 1);
      flushed_[numbers[i]] = true;
      if (errors[i]) failed_[numbers[i]] = errors[i];
    }
    // Each flush writes through all that is waiting: fewer, larger ones cost less.
    stopping_.wait_for(lock, flush_interval, [&] { return stopped_; });
  }
  flushing_ = false;
}

void EarlyFlusher::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
    stopping_.notify_all();
  }
  jobs_.wait();
}

std::optional<std::error_code> EarlyFlusher::flushed(const OutputFile& file) const {
  const unsigned long number = file.number();
  if (number >= flushed_.size() || !flushed_[number]) return std::nullopt;
  const auto failed = failed_.find(number);
  return failed == failed_.end() ? std::error_code() : failed->second;
}

}  // namespace split
