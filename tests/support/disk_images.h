// File systems made in image files and mounted for a test, as root on Linux can: an ext4
// disk to cut the power of, FAT and exFAT through FUSE as desktops mount cards.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Runs `command` through the shell, its output discarded; true when it exits with 0.
bool run_quietly(const std::string& command);
// `path` in single quotes for the shell.
std::string quoted(const std::filesystem::path& path);

// Mounts made by a test, unmounted (and loop devices freed) when it goes, last first.
class DiskImages {
 public:
  ~DiskImages();
  // Makes an image of `megabytes` at `image` with `make_command` (the image path is added
  // last) and mounts it at `folder` by `mount_command` (image, then folder, are added);
  // `loop_device` attaches the image to a loop device first, for drivers that want a
  // block device. Returns why it cannot be done here, or "" once mounted.
  std::string mount(const std::filesystem::path& image, int megabytes, const std::string& make_command,
                    const std::string& mount_command, const std::filesystem::path& folder, bool loop_device = false);
  // Unmounts `folder` now.
  void unmount(const std::filesystem::path& folder);

 private:
  std::vector<std::filesystem::path> mounts_;
  std::vector<std::string> loop_devices_;
};
