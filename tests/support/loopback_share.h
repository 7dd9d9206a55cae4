// A Samba share on the loopback address of a network namespace of the test's own, mounted
// through FUSE by smbnetfs as GNOME's and KDE's file managers mount smb:// shares, once per
// client: to the server each mount is another computer. Linux, as root.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

class LoopbackShare {
 public:
  // Stops the server and unmounts every client.
  ~LoopbackShare();
  // Shares a new folder under `work` and mounts it for `clients` clients; returns why that
  // cannot be done here, or "" once every client sees the share.
  std::string start(const std::filesystem::path& work, int clients);
  // The shared folder as client `number` (from 0) sees it.
  std::filesystem::path client(int number) const;

 private:
  std::filesystem::path work_;
  std::vector<std::filesystem::path> mounts_;
};
