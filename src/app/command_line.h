// The command line: "split SOURCE… DESTINATION [--tracks LIST] [--pieces HOW]
// [--names PATTERN | --date-names] [--salvage] [--quiet]", on the same run as the window's,
// with its texts, files and rules, each source in turn, several each into a folder of its
// own; "list SOURCE… [--pieces HOW] [--names PATTERN] [--json]", the sources' tracks as the
// window's list shows them, with the file name the pattern gives each where one is given;
// --help and --version. The paths are used as given.
// The log lines and the list go to the standard output, errors and refusals to the standard
// error.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "split/track_pieces.h"

// What the command line says: every chosen track was written, or listed (0); some were and
// some not, or only the whole tracks of a broken source were (1); nothing was written, or
// listed (2). Over several sources: 0 where each wrote all, 2 where none wrote any, else 1.
// `program` is the name the program was called by, for its usage.
int run_command_line(const std::string& program, const std::vector<std::string>& arguments);

// Whether the arguments are files alone, neither a command nor an option: "Open with" and a
// file manager start the program so, and the window opens with them.
bool names_files_only(const std::vector<std::string>& arguments);

// Positions of tracks, 1-based, from `first` to `last`.
struct TrackRange {
  std::size_t first, last;
  bool operator==(const TrackRange& other) const { return first == other.first && last == other.last; }
};

// The positions of "1,3,5-7" as ranges sorted, none overlapping or touching another
// (repeats once); nothing where the list is no such list (empty parts, 0, a range that
// runs backwards, a number too large for a position).
std::optional<std::vector<TrackRange>> track_ranges(const std::string& list);

// How "segment", "day" or "pause=MIN" (MIN whole minutes, 1 or more) cuts tracks; nothing
// where the text is none of them.
std::optional<split::TrackPieceChoice> track_piece_choice(const std::string& text);
