// A split that holds still at a chosen point, for tests that end the process there:
//   held_split SOURCE FOLDER buffer N   holds at the N-th buffer of the copy;
//   held_split SOURCE FOLDER piece N    the folder answers as FAT through FUSE does, and the
//                                       split holds before the N-th piece of bytes it copies
//                                       into a track's file.
// It splits SOURCE into FOLDER, and where it holds writes "held" to its standard output and
// waits until the process is ended.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/files.h"
#include "split/split_source.h"
#include "split_recorder.h"

namespace {

[[noreturn]] void hold() {
  std::puts("held");
  std::fflush(stdout);
  for (;;) ::pause();
}

struct HoldingListener final : QuietListener {
  void tracks_counted(std::size_t, std::size_t) override { copying = true; }
  void between_chunks() override {
    if (hold_at_buffer > 0 && copying && ++buffers >= hold_at_buffer) hold();
  }
  bool copying = false;
  long buffers = 0, hold_at_buffer = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const std::string where = argc == 5 ? argv[3] : "";
  if (where != "buffer" && where != "piece") {
    std::fprintf(stderr, "usage: %s SOURCE FOLDER buffer|piece N\n", argv[0]);
    return 2;
  }
  const long at = std::atol(argv[4]);
  HoldingListener listener;
  long pieces = 0;
  if (where == "buffer") {
    listener.hold_at_buffer = at;
  } else {
    platform::Folder::lacks_safe_renames.on = true;
    platform::Folder::lacks_safe_renames.between_steps = [&] {
      if (++pieces >= at) hold();
    };
  }
  xml::PrefixRegistry registry;
  split::split_source(argv[1], argv[2], registry, [](std::string_view name) { return std::string(name); },
                      listener);
  return 1;  // the test ends the process before the split ends
}
