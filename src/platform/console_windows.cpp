/*
 * Arguments come in from UTF-16 to UTF-8, and lines go out as UTF-16 to a console or UTF-8
 * elsewhere.
 */
#include "platform/console.h"

#include "platform/windows_common.h"

#include <shellapi.h>

namespace platform {

std::vector<std::string> arguments(int, char**) {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> converted;
  // Word 0 is the program's name; a failed parse leaves words null and the list empty.
  for (int i = 1; words && i < count; ++i) converted.push_back(utf8(words[i]));
  LocalFree(words);
  return converted;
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
  DWORD mode = 0, written = 0;
  // This fails for a file or pipe, which then gets the UTF-8 bytes.
  if (GetConsoleMode(stream, &mode)) {
    const std::wstring wide = utf16(line);
    WriteConsoleW(stream, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
  } else {
    WriteFile(stream, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  }
}

}  // namespace platform
