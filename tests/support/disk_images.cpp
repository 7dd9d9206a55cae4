/*
 * Makes file system images and mounts them through shell commands. mount() checks for root and the
 * tools, makes the image, attaches a loop device if asked and mounts; the first step that fails
 * returns its reason. What was attached or mounted is kept in two lists, and the destructor undoes
 * the mounts before the loop devices beneath them.
 */
#include "disk_images.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#ifdef __linux__
#include <unistd.h>
#endif

namespace {

#ifdef __linux__
// Without a space, find() gives npos and the whole command is taken.
std::string first_word(const std::string& command) { return command.substr(0, command.find(' ')); }

// What `command` prints, without the last line break; empty when it fails.
std::string output_of(const std::string& command) {
  std::FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return "";
  std::string output;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  // A failed command counts as no output, even if it printed something.
  if (::pclose(pipe) != 0) return "";
  while (!output.empty() && output.back() == '\n') output.pop_back();
  return output;
}
#endif

}  // namespace

bool run_quietly(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::string quoted(const std::filesystem::path& path) {
  std::string text = "'";
  // Nothing can be escaped inside single quotes, so a quote closes them, adds an escaped one and
  // opens them again: it's becomes 'it'\''s'.
  for (char c : path.string()) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return text + "'";
}

DiskImages::~DiskImages() {
  while (!mounts_.empty()) unmount(mounts_.back());
  for (const std::string& device : loop_devices_) run_quietly("losetup -d " + device);
}

std::string DiskImages::mount(const std::filesystem::path& image, int megabytes, const std::string& make_command,
                              const std::string& mount_command, const std::filesystem::path& folder,
                              bool loop_device) {
#ifndef __linux__
  (void)image, (void)megabytes, (void)make_command, (void)mount_command, (void)folder, (void)loop_device;
  return "file systems are mounted for tests on Linux only";
#else
  if (::geteuid() != 0) return "mounting a file system needs root";
  for (const std::string& tool : {first_word(make_command), first_word(mount_command)}) {
    if (!run_quietly("command -v " + tool)) return tool + " is not installed (scripts/install-deps.sh installs it)";
  }
  if (!run_quietly("truncate -s " + std::to_string(megabytes) + "M " + quoted(image) + " && " + make_command + " " +
                   quoted(image))) {
    return "could not make the image with " + make_command;
  }
  std::string device = quoted(image);
  if (loop_device) {
    device = output_of("losetup -f --show " + quoted(image));
    if (device.empty()) return "no loop device could be attached";
    // Recorded before the mount is tried, so that the device is freed even if mounting fails.
    loop_devices_.push_back(device);
  }
  std::filesystem::create_directories(folder);
  if (!run_quietly(mount_command + " " + device + " " + quoted(folder))) return "could not mount with " + mount_command;
  mounts_.push_back(folder);
  return "";
#endif
}

void DiskImages::unmount(const std::filesystem::path& folder) {
  const auto mounted = std::find(mounts_.begin(), mounts_.end(), folder);
  if (mounted == mounts_.end()) return;
  run_quietly("umount " + quoted(folder));
  // Erased even if umount failed, since the destructor loops until the list is empty. It comes
  // last because the destructor passes a reference to an element of this very list.
  mounts_.erase(mounted);
}
