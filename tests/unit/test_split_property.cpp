// Every fuzzing seed, every input the fuzzer ever found wrong, every real file of the
// shared corpus and a deeply nested source, split and checked.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "small_stack.h"
#include "split_property.h"
#include "temporary_folder.h"

namespace fs = std::filesystem;

TEST(SplitProperty, HoldsForEverySeedAndFoundInput) {
  const fs::path temp = new_temporary_folder("quillmere-property-");
  // Also names the output folders, so each input is split into an empty folder of its own.
  int checked = 0;
  for (const char* folder : {"seeds", "regressions"}) {
    for (const auto& entry : fs::directory_iterator(fs::path(QUILLMERE_FUZZ_DIR) / folder)) {
      // A placeholder that lets git keep an otherwise empty folder, not an input.
      if (entry.path().filename() == ".gitkeep") continue;
      const fs::path out = temp / std::to_string(checked++);
      fs::create_directory(out);
      EXPECT_EQ(check_split_property(entry.path(), out), "") << entry.path();
    }
  }
  // Without this the test would pass on empty folders, having checked nothing.
  EXPECT_GT(checked, 5);
  fs::remove_all(temp);
}

TEST(SplitProperty, HoldsForEveryCorpusFile) {
  // The corpus is optional, so its absence skips the test, before a temporary folder is made that
  // would need removing.
  if (!fs::exists(QUILLMERE_CORPUS_DIR)) GTEST_SKIP() << "no corpus at " << QUILLMERE_CORPUS_DIR << " beside this clone";
  const fs::path temp = new_temporary_folder("quillmere-corpus-");
  int checked = 0;
  for (const auto& entry : fs::directory_iterator(QUILLMERE_CORPUS_DIR)) {
    if (entry.path().extension() != ".gpx") continue;
    const fs::path out = temp / std::to_string(checked++);
    fs::create_directory(out);
    EXPECT_EQ(check_split_property(entry.path(), out), "") << entry.path();
  }
  EXPECT_GT(checked, 20);
  fs::remove_all(temp);
}

TEST(SplitProperty, HoldsForDeepNestingOnASmallStack) {
  const fs::path temp = new_temporary_folder("quillmere-deep-");
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<e>";
  for (int i = 0; i < 100000; ++i) deep += "</e>";
  // The stream is a temporary, destroyed at the end of this statement, so the file is flushed and
  // closed before the split reads it.
  std::ofstream(temp / "source.gpx", std::ios::binary)
      << "<gpx xmlns='http://www.topografix.com/GPX/1/1'><trk><name>deep</name><extensions>" << deep
      << "</extensions></trk><trk><name>B</name></trk></gpx>";
  fs::create_directory(temp / "out");
  // Code that recursed once per element would need 100000 nested calls here and overflow the small
  // stack.
  run_on_small_stack([&] { EXPECT_EQ(check_split_property(temp / "source.gpx", temp / "out"), ""); });
  // Checks separately that the deep track really was written.
  EXPECT_TRUE(fs::exists(temp / "out" / "deep.gpx"));
  fs::remove_all(temp);
}
