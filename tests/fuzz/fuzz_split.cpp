// libFuzzer target: any bytes as a source, split into a fresh folder, and the property
// that every split must have checked. A violation aborts with its description.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "split_property.h"
#include "temporary_folder.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fs::path work = new_temporary_folder("quillmere-fuzz-");
  const fs::path source = work / "source.gpx", out = work / "out";
  std::ofstream(source, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  fs::remove_all(out);
  fs::create_directory(out);
  const std::string violation = check_split_property(source, out);
  if (!violation.empty()) {
    std::fprintf(stderr, "split property violated: %s\n", violation.c_str());
    std::abort();
  }
  return 0;
}
