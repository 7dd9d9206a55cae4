// A split in a process whose address space or open files are limited, as `ulimit -v` or
// `ulimit -n` limit a program:
//   limited_split SOURCE FOLDER address-space|open-files MORE
// limits the process to what it has mapped as it starts and MORE MiB, or to MORE more open
// files, splits SOURCE into FOLDER, and exits with 0 where every track was saved.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "split/split_source.h"
#include "split_recorder.h"

namespace {

struct Listener final : QuietListener {
  void tracks_counted(std::size_t found, std::size_t) override { tracks = found; }
  void track_done(const split::TrackResult& result) override {
    if (result.error) std::fprintf(stderr, "%s: %s\n", result.filename.c_str(), result.error->c_str());
    saved += !result.error;
  }
  std::size_t tracks = 0, saved = 0;
};

std::uint64_t address_space_used() {
  unsigned long long pages = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%llu", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

// The limit of open files under which `more` descriptors are free.
rlim_t files_limit(std::uint64_t more) {
  int descriptor = 0;
  for (std::uint64_t free = 0; free < more; ++descriptor) free += ::fcntl(descriptor, F_GETFD) == -1;
  return static_cast<rlim_t>(descriptor);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string resource = argc == 5 ? argv[3] : "";
  if (resource != "address-space" && resource != "open-files") {
    std::fprintf(stderr, "usage: %s SOURCE FOLDER address-space|open-files MORE\n", argv[0]);
    return 2;
  }
  const std::uint64_t more = std::strtoull(argv[4], nullptr, 10);
  const bool memory = resource == "address-space";
  const rlim_t limit = memory ? address_space_used() + (more << 20) : files_limit(more);
  const rlimit limited{limit, limit};
  if (::setrlimit(memory ? RLIMIT_AS : RLIMIT_NOFILE, &limited) != 0) return 2;
  Listener listener;
  try {
    xml::PrefixRegistry registry;
    split::split_source(argv[1], argv[2], registry, [](std::string_view name) { return std::string(name); },
                        listener);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return listener.tracks > 0 && listener.saved == listener.tracks ? 0 : 1;
}
