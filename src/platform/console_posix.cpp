/*
 * Passes arguments and output through byte for byte, converting nothing.
 */
#include "platform/console.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace platform {

// The min keeps the range empty when argc is 0; argc 3 gives two arguments.
std::vector<std::string> arguments(int argc, char** argv) { return {argv + std::min(argc, 1), argv + argc}; }

std::string program_name(int argc, char** argv) {
  return argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "quillmere";
}

void print_line(std::string_view text, bool to_errors) {
  std::FILE* stream = to_errors ? stderr : stdout;
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fputc('\n', stream);
  // Without this, a line to a pipe could wait in the buffer.
  std::fflush(stream);
}

}  // namespace platform
