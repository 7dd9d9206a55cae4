// The split from the command line: "split SOURCE DESTINATION [--tracks LIST] [--date-names]
// [--salvage]", on the same run as the window's, with its texts, files and rules. The paths
// are used as given. The log lines go to the standard output.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// What the command line says: every chosen track was written (0); some were and some not,
// or a broken source was salvaged (1); nothing was written (2).
int run_command_line(const std::vector<std::string>& arguments);

// The positions of "1,3,5-7" (1-based, repeats once), sorted; nothing where the list is no
// such list (empty parts, 0, a range that runs backwards).
std::optional<std::vector<std::size_t>> track_positions(const std::string& list);
