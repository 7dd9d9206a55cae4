#include "platform/console.h"

#include "platform/windows_common.h"

#include <shellapi.h>

namespace platform {
namespace {

// Every word of the wide command line, the program's own first.
std::vector<std::wstring> command_line_words() {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> all;
  for (int i = 0; words && i < count; ++i) all.emplace_back(words[i]);
  LocalFree(words);
  return all;
}

// The code page that output to a file or pipe is read back in: the console's, in which cmd's
// `type` and `more` show it (65001 where the console is set to UTF-8), or the system's where
// the program has no console.
UINT redirected_code_page() {
  const UINT console = GetConsoleOutputCP();
  return console != 0 ? console : GetACP();
}

}  // namespace

std::vector<std::string> arguments(int, char**) {
  const std::vector<std::wstring> words = command_line_words();
  std::vector<std::string> converted;
  for (std::size_t i = 1; i < words.size(); ++i) converted.push_back(utf8(words[i]));
  return converted;
}

std::string program_name(int, char**) {
  const std::vector<std::wstring> words = command_line_words();
  return words.empty() ? "quillmere-cli.exe" : utf8(std::filesystem::path(words[0]).filename().native());
}

void print_line(std::string_view text, bool to_errors) {
  const HANDLE stream = GetStdHandle(to_errors ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  // CR LF, as Windows ends a line of text.
  std::string line;
  for (const char c : text) {
    if (c == '\n') line += '\r';
    line += c;
  }
  line += "\r\n";
  const std::wstring wide = utf16(line);
  DWORD mode = 0, written = 0;
  if (GetConsoleMode(stream, &mode)) {
    WriteConsoleW(stream, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
  } else {
    const std::string bytes = in_code_page(wide, redirected_code_page());
    WriteFile(stream, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  }
}

}  // namespace platform
