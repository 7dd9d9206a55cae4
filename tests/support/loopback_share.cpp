/*
 * Builds a throwaway Samba server and its smbnetfs clients from generated configuration files and
 * shell commands. start() checks what the machine offers, writes the configurations, launches
 * everything with one shell command and then probes each mount. It fills work_ and mounts_, which
 * client() and the destructor read, so client() has nothing to index before start() has got that
 * far.
 */
#include "loopback_share.h"

#include <fstream>

#ifdef __linux__
#include <unistd.h>
#endif

#include "disk_images.h"

namespace fs = std::filesystem;

// Unmounts before the server is killed, so that no umount has to wait for a server already gone.
LoopbackShare::~LoopbackShare() {
  for (const fs::path& mount : mounts_) run_quietly("umount " + quoted(mount));
  for (const char* daemon : {"smbd", "samba-dcerpcd"}) {
    const fs::path pid = work_ / "state" / (std::string(daemon) + ".pid");
    // The pid files are here because smb.conf names this folder as its pid directory; a daemon
    // that wrote none is skipped.
    if (fs::exists(pid)) run_quietly("kill $(cat " + quoted(pid) + ")");
  }
}

std::string LoopbackShare::start(const fs::path& work, int clients) {
#ifndef __linux__
  (void)work, (void)clients;
  return "a Samba share on the loopback address is made on Linux only";
#else
  if (::geteuid() != 0) return "a network namespace and FUSE mounts need root";
  if (!fs::exists("/dev/fuse")) return "no /dev/fuse here: smbnetfs cannot mount";
  for (const char* tool : {"smbd", "smbnetfs", "unshare", "ip"}) {
    if (!run_quietly(std::string("command -v ") + tool)) {
      return std::string(tool) + " is not installed (scripts/install-deps.sh installs it)";
    }
  }
  work_ = work;
  for (const char* folder : {"share", "state", "home/.smb"}) fs::create_directories(work / folder);
  fs::permissions(work / "share", fs::perms::all);
  const std::string state = (work / "state").string();
  // The temporary stream closes at the end of this statement, so the file is complete before smbd
  // reads it. Every directory setting points into the work folder, which keeps the server's state
  // apart from that of a Samba installed on the machine.
  std::ofstream(work / "smb.conf") << "[global]\n"
                                      "server role = standalone server\n"
                                      "interfaces = 127.0.0.1\n"
                                      "bind interfaces only = yes\n"
                                      "map to guest = Bad User\n"
                                      "disable netbios = yes\n"
                                      "load printers = no\n"
                                      "printcap name = /dev/null\n"
                                      "log file = " << state << "/log.%m\n"
                                   << "private dir = " << state << "\n"
                                   << "state directory = " << state << "\n"
                                   << "cache directory = " << state << "\n"
                                   << "lock directory = " << state << "\n"
                                   << "pid directory = " << state << "\n"
                                   << "ncalrpc dir = " << state << "/ncalrpc\n"
                                   << "[share]\n"
                                      "path = " << (work / "share").string() << "\n"
                                   << "read only = no\n"
                                      "guest ok = yes\n"
                                      "force user = root\n";
  const fs::path client_config = work / "home" / ".smb" / "smbnetfs.conf";
  std::ofstream(client_config) << "auth \"guest\" \"\"\n";
  // libsmbclient prefers this file to the system's smb.conf, so an empty one keeps the machine's
  // own settings out.
  std::ofstream(work / "home" / ".smb" / "smb.conf");
  fs::permissions(client_config, fs::perms::owner_read | fs::perms::owner_write);
  // The server and the clients in one new network namespace, which lives as long as they do;
  // the mounts are seen outside it. A client is there once a folder it makes in the share
  // is made.
  std::string script = "ip link set lo up && smbd -D -s " + quoted(work / "smb.conf");
  for (int i = 0; i < clients; ++i) {
    const fs::path mount = work / ("client-" + std::to_string(i));
    fs::create_directories(mount);
    script += " && HOME=" + quoted(work / "home") + " smbnetfs " + quoted(mount);
    // Recorded before the script runs, so the destructor also unmounts the clients that came up
    // when a later one fails.
    mounts_.push_back(mount);
  }
  // The && chain makes the first failing step the result of the whole script. quoted() turns it
  // into the single argument that sh -c takes.
  if (!run_quietly("unshare --net sh -c " + quoted(fs::path(script)))) return "could not start smbd and smbnetfs";
  for (int i = 0; i < clients; ++i) {
    const std::string probe = quoted(client(i) / "probe");
    // 300 tries with 0.1 s between them give the 30 s of the message; rmdir leaves the share empty
    // again.
    if (!run_quietly("for try in $(seq 300); do mkdir " + probe + " && rmdir " + probe +
                     " && exit 0; sleep 0.1; done; exit 1")) {
      return "the share did not answer within 30 s";
    }
  }
  return "";
#endif
}

fs::path LoopbackShare::client(int number) const {
  return mounts_[static_cast<std::size_t>(number)] / "127.0.0.1" / "share";
}
