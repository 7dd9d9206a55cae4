// The split from the command line: the window's files and rules, an exit status that says
// how it went, and a usage text for what it cannot take.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/command_line.h"
#include "app/texts.h"
#include "gpx_sources.h"
#include "split/file_names.h"
#include "split/split_source.h"
#include "split_recorder.h"
#include "temporary_folder.h"
#include "time_zone.h"
#include "whole_files.h"

namespace fs = std::filesystem;

namespace {

// The files a run left in `folder`: a refused run may not have made it.
std::vector<std::string> files_left_in(const fs::path& folder) {
  return fs::exists(folder) ? files_in(folder) : std::vector<std::string>{};
}

}  // namespace

TEST(CommandLine, WritesTheWindowsFilesAndSaysHowItWent) {
  const fs::path temp = new_temporary_folder("quillmere-command-line-");
  const TimeZone zone("KST-9");
  const std::string three = gpx(track("아침 라이딩", at_time("2024-05-02T22:30:00Z")) + track("아침 라이딩") + track("B"));
  write_file(temp / "three.gpx", three);
  write_file(temp / "one.gpx", gpx(track("A")));
  write_file(temp / "none.gpx", gpx(""));
  write_file(temp / "broken.gpx", three.substr(0, three.size() - 14));  // inside the last track
  write_file(temp / "folder", "a file where the folder would be");
  struct Case {
    std::vector<std::string> arguments;  // {source} and {out} stand for the paths
    int status;
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {{"split", "three.gpx", "out"}, 0, {"B.gpx", "아침 라이딩.gpx", "아침 라이딩_1.gpx"}},
      {{"split", "three.gpx", "out", "--tracks", "3,1-1"}, 0, {"B.gpx", "아침 라이딩.gpx"}},
      {{"split", "three.gpx", "out", "--date-names", "--tracks", "1-2"}, 0, {"2024-05-03 아침 라이딩.gpx", "아침 라이딩.gpx"}},
      {{"split", "broken.gpx", "out"}, 2, {}},
      {{"split", "broken.gpx", "out", "--salvage"}, 1, {"아침 라이딩.gpx", "아침 라이딩_1.gpx"}},
      {{"split", "broken.gpx", "out", "--salvage", "--tracks", "3"}, 2, {}},  // past the whole tracks
      {{"split", "one.gpx", "out"}, 2, {}},
      {{"split", "none.gpx", "out"}, 2, {}},
      {{"split", "missing.gpx", "out"}, 2, {}},
      {{"split", "three.gpx", "folder/out"}, 2, {}},  // the destination cannot be made
      {{"split", "three.gpx", "out", "--tracks", "0"}, 2, {}},
      {{"split", "three.gpx", "out", "--tracks", "2-1"}, 2, {}},
      {{"split", "three.gpx", "out", "--tracks", "4"}, 2, {}},
      {{"split", "three.gpx", "out", "--tracks", "1,,2"}, 2, {}},
      {{"split", "three.gpx", "out", "--tracks", "1-18446744073709551615"}, 2, {}},
      {{"split", "three.gpx", "out", "--tracks", "1-2,3-3,2"}, 0, {"B.gpx", "아침 라이딩.gpx", "아침 라이딩_1.gpx"}},
      {{"split", "three.gpx", "out", "--tracks"}, 2, {}},
      {{"split", "three.gpx"}, 2, {}},
      {{"split", "three.gpx", "out", "extra"}, 2, {}},
      {{"split", "three.gpx", "out", "--all"}, 2, {}},
      {{"join", "three.gpx", "out"}, 2, {}},
  };
  for (const Case& c : cases) {
    std::string shown;
    std::vector<std::string> arguments;
    for (const std::string& argument : c.arguments) {
      shown += argument + " ";
      const bool path = argument.find(".gpx") != std::string::npos || argument == "out" || argument == "folder/out";
      arguments.push_back(path ? (temp / fs::u8path(argument)).u8string() : argument);
    }
    SCOPED_TRACE(shown);
    EXPECT_EQ(run_command_line("quillmere", arguments), c.status);
    EXPECT_EQ(files_left_in(temp / "out"), c.files);
    fs::remove_all(temp / "out");
  }
  // The bytes the window's split writes.
  ASSERT_EQ(run_command_line("quillmere", {"split", (temp / "three.gpx").u8string(), (temp / "cli").u8string()}), 0);
  SplitRecorder recorder;
  xml::PrefixRegistry registry;
  fs::create_directory(temp / "window");
  split::split_source(temp / "three.gpx", temp / "window", registry, split::file_stem, recorder);
  ASSERT_EQ(files_in(temp / "cli"), files_in(temp / "window"));
  for (const std::string& file : files_in(temp / "cli")) {
    EXPECT_EQ(read_file(temp / "cli" / fs::u8path(file)), read_file(temp / "window" / fs::u8path(file))) << file;
  }
  // Arguments are used as given: a name that ends in a space is that name.
  write_file(temp / "three.gpx ", three);
  EXPECT_EQ(run_command_line("quillmere", {"split", (temp / "three.gpx ").u8string(), (temp / " out").u8string()}), 0);
  EXPECT_EQ(files_in(temp / " out").size(), 3u);
  fs::remove_all(temp);
}

// A list of ranges far past the source is refused as a position past its tracks, at the cost
// of its text; the same list within the source picks its tracks.
TEST(CommandLine, HugeRangesAreCheckedAgainstTheSource) {
  const fs::path temp = new_temporary_folder("quillmere-huge-ranges-");
  write_file(temp / "three.gpx", gpx(track("A") + track("B") + track("C")));
  const std::string source = (temp / "three.gpx").u8string(), out = (temp / "out").u8string();
  testing::internal::CaptureStderr();
  EXPECT_EQ(run_command_line("quillmere", {"split", source, out, "--tracks", "1-100000000,1-100000000,1-100000000"}), 2);
  EXPECT_NE(testing::internal::GetCapturedStderr().find(texts::track_past_end(100000000, 3)), std::string::npos);
  EXPECT_EQ(files_left_in(temp / "out"), std::vector<std::string>{});
  EXPECT_EQ(run_command_line("quillmere", {"split", source, out, "--tracks", "3,2-3,1-1,3-3,2"}), 0);
  EXPECT_EQ(files_in(temp / "out"), (std::vector<std::string>{"A.gpx", "B.gpx", "C.gpx"}));
  fs::remove_all(temp);
}

TEST(CommandLine, TrackListsAreReadAsRanges) {
  using Ranges = std::vector<TrackRange>;
  EXPECT_EQ(track_ranges("1,3,5-7"), (Ranges{{1, 1}, {3, 3}, {5, 7}}));
  EXPECT_EQ(track_ranges("7,2-3,3,2,4"), (Ranges{{2, 4}, {7, 7}}));
  EXPECT_EQ(track_ranges("4-4"), (Ranges{{4, 4}}));
  // Ranges of any size cost what their text costs.
  EXPECT_EQ(track_ranges("1-100000000,1-100000000,1-100000000"), (Ranges{{1, 100000000}}));
  EXPECT_EQ(track_ranges("5-18446744073709551615,1-3"), (Ranges{{1, 3}, {5, 18446744073709551615u}}));
  for (const char* wrong : {"", "0", "1,", ",1", "3-2", "1-", "-2", "a", "1.5", "+1", "1 ", "1-2-3",
                            "18446744073709551616", "1-18446744073709551616"}) {
    EXPECT_FALSE(track_ranges(wrong)) << wrong;
  }
}
