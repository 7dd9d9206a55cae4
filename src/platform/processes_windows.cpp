// Processes as Windows tells them: a process's creation time, which no later process with
// the same id shares.
#include "platform/processes.h"

#include "platform/files.h"
#include "platform/windows_common.h"

namespace platform {

// Answers from Win32 queries what identifies this computer and its processes; a process's start is
// empty text when it has ended but nothing when the query fails, so callers must keep the two
// apart.
std::string host_name() {
  if (!Folder::lacks_safe_renames.computer.empty()) return Folder::lacks_safe_renames.computer;
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1];
  // Goes in as the buffer's size with the terminator, comes back as the name's length without it.
  DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
  if (!GetComputerNameW(name, &length)) return {};
  wchar_t id[64] = {};
  DWORD id_size = sizeof id;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Cryptography", L"MachineGuid",
                   RRF_RT_REG_SZ | RRF_SUBKEY_WOW6464KEY, nullptr, id, &id_size) != ERROR_SUCCESS) {
    // Leaves an empty id, so the result is the name and a trailing space.
    id[0] = L'\0';
  }
  return utf8({name, length}) + " " + utf8(id);
}

std::uint64_t process_id() { return GetCurrentProcessId(); }

std::optional<std::string> process_start(std::uint64_t id) {
  // The cast below would otherwise wrap: 4294967301 would ask about process 5.
  if (id > MAXDWORD) return "";
  const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id));
  // Other errors, such as denied access, do not prove the process gone.
  if (!process) return GetLastError() == ERROR_INVALID_PARAMETER ? std::optional<std::string>("") : std::nullopt;
  FILETIME created, exited, kernel, user;
  DWORD exit_code = 0;
  std::optional<std::string> start;
  if (GetExitCodeProcess(process, &exit_code) && exit_code != STILL_ACTIVE) {
    start = "";  // ended, its handle still held somewhere
  } else if (GetProcessTimes(process, &created, &exited, &kernel, &user)) {
    start = std::to_string((static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime);
  }
  CloseHandle(process);
  return start;
}

}  // namespace platform
