#include "split/split_threads.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <thread>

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
  const unsigned cores = std::clamp(std::thread::hardware_concurrency(), 1u, most_readers);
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

}  // namespace split
