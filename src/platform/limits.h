// What this process may still take of the system: a split runs with fewer threads where
// more would not fit in its memory or its open files.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

// The memory this process may still take (its address space under a POSIX limit, its
// committed memory under a Windows job's); nothing where it is not limited.
std::optional<std::uint64_t> memory_left();
// What of memory_left a thread takes once it is started and has allocated something,
// before its own data: its stack and, where the C library gives each thread an arena of
// its own, the space the arena reserves.
std::uint64_t memory_of_a_thread();
// Has the C library give large blocks back to the system as soon as they are freed. A run
// allocates and frees buffers on many threads; kept for reuse, they would count in the
// process's memory for the rest of its life, 30 MiB and more after a run of 100,000
// tracks.
void give_back_large_blocks();
// The cores this process may run on, as the system's affinity gives them to it (a process
// pinned to two cores of sixteen gets two), at least 1.
unsigned cores_to_run_on();
// How many more files this process may have open at once; nothing where it is not limited.
std::optional<std::uint64_t> files_left_to_open();

}  // namespace platform
