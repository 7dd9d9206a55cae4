// A split that holds still in the middle of its copy, for tests that end the process there:
//   held_split SOURCE FOLDER BUFFER
// splits SOURCE into FOLDER and, at the BUFFER-th buffer of the copy, writes "held" to its
// standard output and waits until the process is ended.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "split/split_source.h"

namespace {

struct HoldingListener final : split::SplitListener {
  void namespace_warning(const std::string&) override {}
  void read_failed(const xml::ReadError&, std::size_t) override {}
  void tracks_counted(std::size_t, std::size_t) override { copying = true; }
  void track_done(const split::TrackResult&) override {}
  void between_chunks() override {
    if (!copying || ++buffers < hold_at) return;
    std::puts("held");
    std::fflush(stdout);
    for (;;) ::pause();
  }
  bool copying = false;
  long buffers = 0, hold_at = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s SOURCE FOLDER BUFFER\n", argv[0]);
    return 2;
  }
  HoldingListener listener;
  listener.hold_at = std::atol(argv[3]);
  xml::PrefixRegistry registry;
  split::split_source(argv[1], argv[2], registry, [](std::string_view name) { return std::string(name); },
                      listener);
  return 1;  // the test ends the process before the split ends
}
