// Showing the written files in the desktop's file manager, where none can show them.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include <gtest/gtest.h>

#include "platform/desktop.h"
#include "platform/files.h"
#include "temporary_folder.h"

namespace fs = std::filesystem;

#ifndef _WIN32
// xdg-open is missing, or it is there but finds no file manager (its exit status 3).
TEST(FileManager, AFolderThatNoFileManagerOpenedIsReported) {
  const fs::path bin = new_temporary_folder("quillmere-bin-");
  const std::string path_before = std::getenv("PATH");
  for (const char* xdg_open : {"", "#!/bin/sh\nexit 3\n"}) {
    SCOPED_TRACE(xdg_open);
    if (*xdg_open) {
      std::ofstream(bin / "xdg-open") << xdg_open;
      fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    }
    setenv("PATH", bin.c_str(), 1);
    std::promise<void> failed;
    platform::open_in_file_manager(bin, [&] { failed.set_value(); });
    setenv("PATH", path_before.c_str(), 1);
    failed.get_future().wait();  // a report that never comes fails at the test's time limit
  }
  fs::remove_all(bin);
}
#endif
