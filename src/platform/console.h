// The command line's arguments and its console.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Whether the window program has a console to print to, so that it can take a command line
// itself: not on Windows, where the command line has a console program of its own. And
// whether "/?" asks for the usage, as it does of Windows' own programs.
#ifdef _WIN32
inline constexpr bool window_program_has_console = false;
inline constexpr bool slash_question_asks_for_help = true;
#else
inline constexpr bool window_program_has_console = true;
inline constexpr bool slash_question_asks_for_help = false;
#endif

// The program's arguments after its name, as UTF-8 (on Windows from the wide command line,
// so that any name arrives whole).
std::vector<std::string> arguments(int argc, char** argv);
// The file name the program was called by, as UTF-8: "quillmere", "quillmere-cli.exe".
std::string program_name(int argc, char** argv);

// Writes `text` and a line break to the standard output, or the standard error: on a
// Windows console through the wide-character console API, so that Hangul shows whatever the
// console's code page; to a Windows file or pipe in the code page that the console reads
// it in; elsewhere as UTF-8.
void print_line(std::string_view text, bool to_errors = false);

}  // namespace platform
