// Windows limits a process's memory only through a job it runs in; its handles, which
// the program opens files with, only by the millions.
#include "platform/limits.h"

#include <windows.h>

#include <psapi.h>

namespace platform {

std::optional<std::uint64_t> memory_left() {
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION job{};
  if (!QueryInformationJobObject(nullptr, JobObjectExtendedLimitInformation, &job, sizeof job, nullptr) ||
      !(job.BasicLimitInformation.LimitFlags & JOB_OBJECT_LIMIT_PROCESS_MEMORY)) {
    return std::nullopt;
  }
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                            sizeof counters)) {
    return std::nullopt;
  }
  const std::uint64_t limit = job.ProcessMemoryLimit;
  return limit > counters.PrivateUsage ? limit - counters.PrivateUsage : 0;
}

// A thread's stack is reserved, not committed, and every thread shares the process's heap.
std::uint64_t memory_of_a_thread() { return 64 << 10; }

unsigned cores_to_run_on() {
  DWORD_PTR process = 0, system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system) || process == 0) return 1;
  unsigned cores = 0;
  for (; process != 0; process &= process - 1) ++cores;
  return cores;
}

std::optional<std::uint64_t> files_left_to_open() { return std::nullopt; }

// The process heap gives blocks this large back to the system by itself.
void give_back_large_blocks() {}

}  // namespace platform
