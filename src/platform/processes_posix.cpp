// Processes as Linux tells them: /proc/<id>/stat gives a process's start in clock ticks
// since the machine booted, and the boot's id makes that one moment of one boot.
#include "platform/processes.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "platform/files.h"

namespace platform {

namespace {

std::string first_line_of(const char* path) {
  std::ifstream file(path);
  std::string line;
  std::getline(file, line);
  return line;
}

}  // namespace

std::string host_name() {
  if (!Folder::lacks_safe_renames.computer.empty()) return Folder::lacks_safe_renames.computer;
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  std::string id = first_line_of("/etc/machine-id");
  if (id.empty()) id = first_line_of("/var/lib/dbus/machine-id");
  return std::string(name) + " " + id;
}

std::uint64_t process_id() { return static_cast<std::uint64_t>(::getpid()); }

std::optional<std::string> process_start(std::uint64_t id) {
  const auto pid = static_cast<pid_t>(id);
  // Asked first: /proc may hide other users' processes, which kill still finds (EPERM).
  const auto runs = [pid] { return ::kill(pid, 0) == 0 || errno != ESRCH; };
  if (id == 0 || id > static_cast<std::uint64_t>(INT_MAX) || !runs()) return "";
  // "id (name) state ppid ...": the name may hold spaces and parentheses, so the fields are
  // counted from the last ')'; the start is the 22nd field.
  const std::string stat = first_line_of(("/proc/" + std::to_string(id) + "/stat").c_str());
  const std::size_t name_end = stat.rfind(')');
  std::istringstream fields(name_end == std::string::npos ? "" : stat.substr(name_end + 1));
  std::string state, start;
  fields >> state;
  for (int field = 4; field <= 22; ++field) fields >> start;
  if (!fields) return runs() ? std::nullopt : std::optional<std::string>("");  // or it ended meanwhile
  if (state == "Z" || state == "X") return "";  // ended, not yet waited for
  return first_line_of("/proc/sys/kernel/random/boot_id") + "/" + start;
}

}  // namespace platform
