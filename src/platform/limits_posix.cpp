// The limits of setrlimit, against what Linux shows of the process in /proc.
#include "platform/limits.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#ifdef __linux__
#include <sched.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sys/resource.h>
#include <unistd.h>

namespace platform {

unsigned cores_to_run_on() {
#ifdef __linux__
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (::sched_getaffinity(0, sizeof cores, &cores) == 0) return static_cast<unsigned>(std::max(1, CPU_COUNT(&cores)));
#endif
  const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<unsigned>(online) : 1u;
}

std::optional<std::uint64_t> memory_left() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  // The address space mapped now: the first figure of /proc/self/statm, in pages. Read
  // without the C library's streams, which would take memory of their own.
  std::uint64_t pages = 0;
  const int statm = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (statm >= 0) {
    char text[64] = {};
    if (::read(statm, text, sizeof text - 1) > 0) pages = std::strtoull(text, nullptr, 10);
    ::close(statm);
  }
  const std::uint64_t used = pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  return limit.rlim_cur > used ? limit.rlim_cur - used : 0;
}

std::uint64_t memory_of_a_thread() {
  pthread_attr_t attributes;
  std::size_t stack = 8 << 20;
  if (::pthread_attr_init(&attributes) == 0) {
    ::pthread_attr_getstacksize(&attributes, &stack);  // the size threads get by default
    ::pthread_attr_destroy(&attributes);
  }
#ifdef __GLIBC__
  // glibc's malloc gives a thread an arena of its own, which reserves twice the largest
  // mmap threshold at once (64 MiB on 64 bits), used or not.
  constexpr std::uint64_t arena = 2 * 4 * 1024 * 1024 * sizeof(long);
#else
  constexpr std::uint64_t arena = 0;
#endif
  return stack + arena;
}

std::optional<std::uint64_t> files_left_to_open() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  // Only descriptors below the limit keep a new one from opening; the listing's own is one.
  DIR* listing = ::opendir("/proc/self/fd");
  if (!listing) {
    if (errno == EMFILE || errno == ENFILE) return 0;
    return std::nullopt;  // no /proc: nothing to tell by
  }
  std::uint64_t open = 0;
  while (const dirent* entry = ::readdir(listing)) {
    char* end = nullptr;
    const unsigned long long descriptor = std::strtoull(entry->d_name, &end, 10);
    if (end != entry->d_name && *end == '\0' && descriptor < limit.rlim_cur) ++open;
  }
  ::closedir(listing);
  open = open > 0 ? open - 1 : 0;
  return limit.rlim_cur > open ? limit.rlim_cur - open : 0;
}

void give_back_large_blocks() {
#ifdef __GLIBC__
  // Set once, the threshold stays where glibc would otherwise raise it after each large
  // block freed, until such blocks come from arenas that keep them.
  ::mallopt(M_MMAP_THRESHOLD, 128 << 10);
#endif
}

}  // namespace platform
