// A mount of stall_fs (tests/support/stall_fs.cpp), a file system that stops answering while
// its flag file exists, for as long as this lives. Linux with FUSE only.
#pragma once

#include <filesystem>
#include <string>

#include <sys/types.h>

class StallMount {
 public:
  StallMount() = default;
  ~StallMount() { unmount(); }
  StallMount(const StallMount&) = delete;
  StallMount& operator=(const StallMount&) = delete;

  // Mounts stall_fs `mode` ("source": one file, source.gpx, with the bytes of `backing`;
  // "folder": the folder `backing`) at `mount_point`, hanging while `flag` exists; the
  // file system makes the flag itself at its `count`-th read (source) or write (folder),
  // where `count` is given. Returns why it could not mount, empty once mounted.
  std::string mount(const char* mode, const std::filesystem::path& backing, const std::filesystem::path& flag,
                    const std::filesystem::path& mount_point, int count = 0);
  // The flag removed, so that what hangs returns, then unmounted, if mounted.
  void unmount();

 private:
  pid_t file_system_ = 0;
  std::filesystem::path flag_, mount_point_;
};
