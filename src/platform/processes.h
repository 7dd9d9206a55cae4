// Which process of which computer: what a run writes down of itself, so that a later run
// can tell whether that one still lives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// This computer: its name and, after a space, the id the system keeps for it (the machine
// id on Linux, MachineGuid on Windows), for host names repeat where cloned machines and
// containers share one; Folder::lacks_safe_renames.computer where a test sets it.
std::string host_name();
// This process's id.
std::uint64_t process_id();
// When the process `id` of this computer started, as text that is only ever compared with
// another: empty where no such process runs (or it has ended and not been waited for yet),
// nothing where that cannot be told. A process id that comes back for a later process
// comes with another start.
std::optional<std::string> process_start(std::uint64_t id);

}  // namespace platform
