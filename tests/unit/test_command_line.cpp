// The command line: the window's files and rules, an exit status that says how it went, a
// usage text for what it cannot take, the list of a source's tracks, and what goes to the
// standard output and what to the standard error.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include "app/command_line.h"
#include "app/read_failure_text.h"
#include "app/texts.h"
#include "app/track_table.h"
#include "platform/console.h"
#include "gpx_sources.h"
#include "split/file_names.h"
#include "split/split_source.h"
#include "split_recorder.h"
#include "temporary_folder.h"
#include "time_zone.h"
#include "whole_files.h"

namespace fs = std::filesystem;

namespace {

// The files a run left in `folder` and in the folders of several sources there, as
// "source/name": a refused run may not have made it.
std::vector<std::string> files_left_in(const fs::path& folder) {
  std::vector<std::string> files;
  if (!fs::exists(folder)) return files;
  for (const std::string& name : files_in(folder)) {
    if (!fs::is_directory(folder / fs::u8path(name))) files.push_back(name);
    else for (const std::string& file : files_in(folder / fs::u8path(name))) files.push_back(name + "/" + file);
  }
  return files;
}

// What a captured stream says, as UTF-8: on Windows, output to a file is in the code page
// that the console reads it in.
std::string captured_text(const std::string& bytes) {
#ifdef _WIN32
  const UINT code_page = GetConsoleOutputCP() != 0 ? GetConsoleOutputCP() : GetACP();
  std::wstring wide(bytes.size(), L'\0');
  wide.resize(MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(),
                                  static_cast<int>(wide.size())));
  std::string text(wide.size() * 3, '\0');
  text.resize(WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(),
                                  static_cast<int>(text.size()), nullptr, nullptr));
  return text;
#else
  return bytes;
#endif
}

}  // namespace

TEST(CommandLine, WritesTheWindowsFilesAndSaysHowItWent) {
  const fs::path temp = new_temporary_folder("quillmere-command-line-");
  const TimeZone zone("KST-9");
  const std::string three = gpx(track("아침 라이딩", at_time("2024-05-02T22:30:00Z")) + track("아침 라이딩") + track("B"));
  write_file(temp / "three.gpx", three);
  write_file(temp / "one.gpx", gpx(track("A")));
  write_file(temp / "segments.gpx",
             gpx("<trk><name>S</name><trkseg><trkpt lat='1' lon='2'/></trkseg><trkseg><trkpt lat='1' lon='3'/></trkseg></trk>" +
                 track("B")));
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
      {{"split", "three.gpx", "out", "--names", "{source} {n} {name}"}, 0,
       {"three 1 아침 라이딩.gpx", "three 2 아침 라이딩.gpx", "three 3 B.gpx"}},
      {{"split", "three.gpx", "out", "--names", "{date}"}, 0, {"2024-05-03.gpx", "track_2.gpx", "track_3.gpx"}},
      {{"split", "three.gpx", "out", "--names", "{date} {name}"}, 0, {"2024-05-03 아침 라이딩.gpx", "B.gpx", "아침 라이딩.gpx"}},
      {{"split", "three.gpx", "out", "--names", "{x}"}, 2, {}},
      {{"split", "three.gpx", "out", "--names", "{name}", "--date-names"}, 2, {}},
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
      // Tracks cut in pieces, a file each; a track of one piece is written as it is without.
      {{"split", "segments.gpx", "out", "--pieces", "segment"}, 0, {"B.gpx", "S (1).gpx", "S (2).gpx"}},
      {{"split", "segments.gpx", "out", "--tracks", "1", "--pieces", "segment"}, 0, {"S (1).gpx", "S (2).gpx"}},
      {{"split", "three.gpx", "out", "--pieces", "day"}, 0, {"B.gpx", "아침 라이딩.gpx", "아침 라이딩_1.gpx"}},
      {{"split", "segments.gpx", "out", "--pieces", "pause=5m"}, 2, {}},
      {{"split", "segments.gpx", "out", "--pieces"}, 2, {}},
      {{"split", "three.gpx"}, 2, {}},
      // Several sources: each into its own folder, the options for every one, a failed one
      // told and the next split all the same; a source named twice is split once.
      {{"split", "three.gpx", "broken.gpx", "one.gpx", "out", "--date-names", "--salvage"}, 1,
       {"broken/2024-05-03 아침 라이딩.gpx", "broken/아침 라이딩.gpx", "three/2024-05-03 아침 라이딩.gpx", "three/B.gpx",
        "three/아침 라이딩.gpx"}},
      {{"split", "missing.gpx", "three.gpx", "out"}, 1, {"three/B.gpx", "three/아침 라이딩.gpx", "three/아침 라이딩_1.gpx"}},
      {{"split", "missing.gpx", "none.gpx", "out"}, 2, {}},
      {{"split", "three.gpx", "one.gpx", "out", "--tracks", "1"}, 2, {}},  // positions of which source?
      {{"split", "three.gpx", "three.gpx", "out"}, 0, {"B.gpx", "아침 라이딩.gpx", "아침 라이딩_1.gpx"}},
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
  // Two sources of equal track names, the files of each in its own folder, as the window's
  // split writes them, and each run's lines naming its source and its folder.
  fs::create_directory(temp / "again");
  write_file(temp / "again" / "three.gpx", gpx(track("B", at_time("2024-05-04T01:00:00Z")) + track("아침 라이딩")));
  fs::create_directory(temp / "window again");
  split::split_source(temp / "again" / "three.gpx", temp / "window again", registry, split::file_stem, recorder);
  const fs::path several = temp / "several";
  const std::string sources[] = {(temp / "three.gpx").u8string(), (temp / "again" / "three.gpx").u8string()};
  testing::internal::CaptureStdout();
  EXPECT_EQ(run_command_line("quillmere", {"split", sources[0], sources[1], several.u8string()}), 0);
  const std::string log = captured_text(testing::internal::GetCapturedStdout());
  auto begun = [&](const std::string& source, const std::string& folder) {
    return log.find(texts::source_line(source) + "\n" + texts::folder_line((several / folder).u8string()));
  };
  const std::size_t first = begun(sources[0], "three"), second = begun(sources[1], "three_1");
  EXPECT_NE(first, std::string::npos) << log;
  EXPECT_NE(second, std::string::npos) << log;
  EXPECT_LT(first, second) << log;
  for (const auto& [mine, window] :
       {std::pair{several / "three", temp / "window"}, {several / "three_1", temp / "window again"}}) {
    ASSERT_EQ(files_in(mine), files_in(window));
    for (const std::string& file : files_in(mine)) {
      EXPECT_EQ(read_file(mine / fs::u8path(file)), read_file(window / fs::u8path(file))) << file;
    }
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
  EXPECT_NE(captured_text(testing::internal::GetCapturedStderr()).find(texts::track_past_end(100000000, 3)), std::string::npos);
  EXPECT_EQ(files_left_in(temp / "out"), std::vector<std::string>{});
  EXPECT_EQ(run_command_line("quillmere", {"split", source, out, "--tracks", "3,2-3,1-1,3-3,2"}), 0);
  EXPECT_EQ(files_in(temp / "out"), (std::vector<std::string>{"A.gpx", "B.gpx", "C.gpx"}));
  fs::remove_all(temp);
}

// The usage and the list go to the standard output, errors and refusals to the standard
// error, each with its line break and without a usage where the error is not one of usage.
TEST(CommandLine, TellsEachTextOnItsStream) {
  const fs::path temp = new_temporary_folder("quillmere-command-line-streams-");
  const TimeZone zone("KST-9");
  // About 1.11 km of latitude.
  const std::string long_track = "<trk><name>A</name><trkseg><trkpt lat='37.5' lon='127'><time>2024-05-02T21:12:00Z</time>"
                                 "</trkpt><trkpt lat='37.51' lon='127'></trkpt></trkseg></trk>";
  const std::string three = gpx(long_track + track("아침 \"라이딩\"\t\\") + track("C"));
  write_file(temp / "three.gpx", three);
  write_file(temp / "broken.gpx", three.substr(0, three.size() - 14));  // inside the last track
  // A track over midnight in Seoul.
  write_file(temp / "days.gpx",
             gpx("<trk><name>D</name><trkseg><trkpt lat='37.5' lon='127'><time>2024-05-02T14:30:00Z</time></trkpt>"
                 "<trkpt lat='37.5' lon='127'><time>2024-05-02T15:30:00Z</time></trkpt>"
                 "<trkpt lat='37.51' lon='127'><time>2024-05-02T16:00:00Z</time></trkpt></trkseg></trk>" +
                 track("C")));
  // Where the source breaks and why, as the reader tells it.
  const xml::ReadError break_error = *split::survey_source(platform::SourceFile(temp / "broken.gpx"), false, nullptr).error;
  const std::string break_text = read_error_text(break_error);
  const xml::ReadPosition break_at = break_error.position();
  const std::string usage = texts::usage("quillmere", platform::window_program_has_console) + "\n";
  const std::string listed = "1\tA\t2024-05-03 06:12\t2\t1.11\n2\t아침 \"라이딩\" \\\t\t1\t0.00\n";
  const std::string missing = (temp / "missing.gpx").u8string();
  const std::string three_path = (temp / "three.gpx").u8string(), broken_path = (temp / "broken.gpx").u8string();
  struct Case {
    std::vector<std::string> arguments;  // paths as in the test above
    int status;
    std::optional<std::string> out;  // nothing: the split's log, which the test above checks
    std::string errors;
  };
  const Case cases[] = {
      {{"--help"}, 0, usage, ""},
      {{"-h"}, 0, usage, ""},
      {{"split", "three.gpx", "out", "--help"}, 0, usage, ""},
      {{"--help", "split"}, 0, usage, ""},
      {{"list", "three.gpx"}, 0, listed + "3\tC\t\t1\t0.00\n", ""},
      {{"list", "three.gpx", "--json"}, 0,
       "[\n  {\"position\": 1, \"name\": \"A\", \"start\": \"2024-05-03 06:12\", \"points\": 2, \"km\": 1.11},\n"
       "  {\"position\": 2, \"name\": \"아침 \\\"라이딩\\\"\\u0009\\\\\", \"start\": null, \"points\": 1, \"km\": 0.00},\n"
       "  {\"position\": 3, \"name\": \"C\", \"start\": null, \"points\": 1, \"km\": 0.00}\n]\n",
       ""},
      // The whole tracks before the break, as a salvage would split them.
      {{"list", "broken.gpx"}, 1, listed, texts::listed_whole_tracks(texts::break_position(break_at.line, break_at.column), 2) + "\n"},
      {{"list", "missing.gpx"}, 2, "", texts::source_missing(missing) + "\n"},
      {{"split", "missing.gpx", "out"}, 2, "", texts::source_missing(missing) + "\n"},
      {{"split", "broken.gpx", "out"}, 2, std::nullopt,
       texts::namespace_warning(break_text) + "\n" + texts::read_failed_line(break_text, "") + "\n" +
           texts::salvage_hint(2) + "\n"},
      {{"split", "three.gpx", "out", "--quiet"}, 0, "", ""},
      // Several sources: one that fails is told, quiet or not, and the next is split.
      {{"split", "broken.gpx", "three.gpx", "out", "--quiet"}, 1, "",
       texts::namespace_warning(break_text) + "\n" + texts::read_failed_line(break_text, "") + "\n" +
           texts::salvage_hint(2) + "\n"},
      {{"split", "three.gpx", "broken.gpx", "out", "--tracks", "1"}, 2, "",
       std::string(texts::tracks_of_several_sources) + "\n" + usage},
      {{"split", "broken.gpx", "three.gpx", "three.gpx"}, 2, "",
       texts::destination_is_a_source((temp / "three.gpx").u8string()) + "\n"},
      {{"split", "three.gpx", "out", "--quiet", "--tracks", "4"}, 2, "", texts::track_past_end(4, 3) + "\n"},
      {{"split", "three.gpx", "out", "--tracks", "1", "--tracks", "2"}, 2, "", texts::repeated_argument("--tracks") + "\n" + usage},
      {{"split", "three.gpx", "out", "--tracks", "1", "--tracks"}, 2, "", texts::repeated_argument("--tracks") + "\n" + usage},
      {{"split", "three.gpx", "out", "--salvage", "--salvage"}, 2, "", texts::repeated_argument("--salvage") + "\n" + usage},
      {{"list", "three.gpx", "--tracks", "1"}, 2, "", texts::bad_argument("--tracks") + "\n" + usage},  // the split's
      // A track of several pieces is a row per piece.
      {{"list", "days.gpx", "--pieces", "day"}, 0,
       "1.1\tD\t2024-05-02 23:30\t1\t0.00\n1.2\tD\t2024-05-03 00:30\t2\t1.11\n2\tC\t\t1\t0.00\n", ""},
      {{"list", "days.gpx", "--json", "--pieces", "pause=30"}, 0,
       "[\n  {\"position\": 1, \"piece\": 1, \"name\": \"D\", \"start\": \"2024-05-02 23:30\", \"points\": 1, \"km\": 0.00},\n"
       "  {\"position\": 1, \"piece\": 2, \"name\": \"D\", \"start\": \"2024-05-03 00:30\", \"points\": 2, \"km\": 1.11},\n"
       "  {\"position\": 2, \"name\": \"C\", \"start\": null, \"points\": 1, \"km\": 0.00}\n]\n",
       ""},
      {{"list", "days.gpx"}, 0, "1\tD\t2024-05-02 23:30\t3\t1.11\n2\tC\t\t1\t0.00\n", ""},
      {{"split", "three.gpx", "out", "--pieces", "hourly"}, 2, "", texts::bad_pieces("hourly") + "\n" + usage},
      {{"split", "three.gpx", "out", "--pieces", "pause=0"}, 2, "", texts::bad_pieces("pause=0") + "\n" + usage},
      {{"list", "three.gpx", "--pieces", "day", "--pieces", "day"}, 2, "", texts::repeated_argument("--pieces") + "\n" + usage},
      // Each track's file name as the pattern gives it, last.
      {{"list", "three.gpx", "--names", "{n} {name}"}, 0,
       "1\tA\t2024-05-03 06:12\t2\t1.11\t1 A.gpx\n2\t아침 \"라이딩\" \\\t\t1\t0.00\t2 아침 _라이딩___.gpx\n"
       "3\tC\t\t1\t0.00\t3 C.gpx\n",
       ""},
      {{"list", "three.gpx", "--json", "--names", "{time}"}, 0,
       "[\n  {\"position\": 1, \"name\": \"A\", \"start\": \"2024-05-03 06:12\", \"points\": 2, \"km\": 1.11, "
       "\"file\": \"0612.gpx\"},\n"
       "  {\"position\": 2, \"name\": \"아침 \\\"라이딩\\\"\\u0009\\\\\", \"start\": null, \"points\": 1, \"km\": 0.00, "
       "\"file\": \"track_2.gpx\"},\n"
       "  {\"position\": 3, \"name\": \"C\", \"start\": null, \"points\": 1, \"km\": 0.00, \"file\": \"track_3.gpx\"}\n]\n",
       ""},
      {{"list", "three.gpx", "--names", "{n}", "--names", "{n}"}, 2, "", texts::repeated_argument("--names") + "\n" + usage},
      {{"list", "three.gpx", "--names"}, 2, "", texts::bad_argument("--names") + "\n" + usage},
      {{"split", "three.gpx", "out", "--date-names", "--names", "{n}"}, 2, "",
       std::string(texts::names_with_date_names) + "\n" + usage},
      {{"split", "three.gpx", "out", "--names", "{date} {nmae}"}, 2, "", texts::unknown_name_field("{nmae}") + "\n" + usage},
      // Several sources, each under its name; one that cannot be listed is told, and left
      // out of the JSON.
      {{"list", "three.gpx", "broken.gpx", "missing.gpx", "./three.gpx"}, 1,
       texts::source_line(three_path) + "\n" + listed + "3\tC\t\t1\t0.00\n" + texts::source_line(broken_path) + "\n" +
           listed + texts::source_line(missing) + "\n",
       texts::listed_whole_tracks(texts::break_position(break_at.line, break_at.column), 2) + "\n" +
           texts::source_missing(missing) + "\n"},
      {{"list", "missing.gpx", "three.gpx", "--json"}, 1,
       "[\n  {\"source\": " + json_string(three_path) + ", \"tracks\": [\n"
       "    {\"position\": 1, \"name\": \"A\", \"start\": \"2024-05-03 06:12\", \"points\": 2, \"km\": 1.11},\n"
       "    {\"position\": 2, \"name\": \"아침 \\\"라이딩\\\"\\u0009\\\\\", \"start\": null, \"points\": 1, \"km\": 0.00},\n"
       "    {\"position\": 3, \"name\": \"C\", \"start\": null, \"points\": 1, \"km\": 0.00}\n  ]}\n]\n",
       texts::source_missing(missing) + "\n"},
      {{"list", "missing.gpx", "gone.gpx", "--json"}, 2, "[]\n",
       texts::source_missing(missing) + "\n" + texts::source_missing((temp / "gone.gpx").u8string()) + "\n"},
      {{}, 2, "", usage},
  };
  for (const Case& c : cases) {
    std::string shown;
    std::vector<std::string> arguments;
    for (const std::string& argument : c.arguments) {
      shown += argument + " ";
      const bool path = argument.find(".gpx") != std::string::npos || argument == "out";
      arguments.push_back(path ? (temp / fs::u8path(argument)).u8string() : argument);
    }
    SCOPED_TRACE(shown);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_command_line("quillmere", arguments), c.status);
    const std::string out = captured_text(testing::internal::GetCapturedStdout());
    const std::string errors = captured_text(testing::internal::GetCapturedStderr());
    if (c.out) {
      EXPECT_EQ(out, *c.out);
    }
    EXPECT_EQ(errors, c.errors);
    fs::remove_all(temp / "out");
  }
  // The name and the version the build was given.
  testing::internal::CaptureStdout();
  EXPECT_EQ(run_command_line("quillmere", {"--version"}), 0);
  const std::string version = captured_text(testing::internal::GetCapturedStdout());
  const std::string name = texts::version_line("");
  EXPECT_EQ(version.rfind(name, 0), 0u) << version;
  EXPECT_TRUE(std::regex_match(version.substr(name.size()), std::regex("[0-9]+\\.[0-9]+\\.[0-9]+\n"))) << version;
  // The usage names the program as it was called.
  testing::internal::CaptureStdout();
  run_command_line("quillmere-cli.exe", {"--help"});
  EXPECT_EQ(captured_text(testing::internal::GetCapturedStdout()).rfind("사용법: quillmere-cli.exe split ", 0), 0u);
  fs::remove_all(temp);
}

#ifdef _WIN32
// Output to a file or a pipe is in the code page that cmd's `type` reads it in: 949 on a
// Korean Windows, as the Windows suite runs.
TEST(CommandLine, RedirectedOutputIsInTheConsolesCodePage) {
  if (GetACP() != 949) GTEST_SKIP() << "the system's code page is " << GetACP() << ", not Korean";
  const fs::path temp = new_temporary_folder("quillmere-code-page-");
  // What `arguments` write to the standard output or error, sent to a file.
  auto written = [&](DWORD stream, const std::vector<std::string>& arguments) {
    const fs::path file = temp / "output.txt";
    const HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    const HANDLE before = GetStdHandle(stream);
    SetStdHandle(stream, handle);
    run_command_line("quillmere-cli.exe", arguments);
    SetStdHandle(stream, before);
    CloseHandle(handle);
    return read_file(file);
  };
  // The bytes as code page 949 reads them, and the text, as UTF-16 with Windows' line breaks.
  auto read_as_949 = [](const std::string& bytes) {
    std::wstring wide(bytes.size(), L'\0');
    wide.resize(MultiByteToWideChar(949, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                                    wide.data(), static_cast<int>(wide.size())));
    return wide;
  };
  auto windows_lines = [](const std::string& text) {
    std::string lines;
    for (const char c : text + "\n") lines += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::wstring wide(lines.size(), L'\0');
    wide.resize(MultiByteToWideChar(CP_UTF8, 0, lines.data(), static_cast<int>(lines.size()), wide.data(),
                                    static_cast<int>(wide.size())));
    return wide;
  };
  EXPECT_EQ(read_as_949(written(STD_OUTPUT_HANDLE, {"--help"})), windows_lines(texts::usage("quillmere-cli.exe", false)));
  const std::string missing = (temp / fs::u8path("없는 파일.gpx")).u8string();
  EXPECT_EQ(read_as_949(written(STD_ERROR_HANDLE, {"list", missing})), windows_lines(texts::source_missing(missing)));
  fs::remove_all(temp);
}
#endif

// Files alone open the window with them; a command or an option is the command line's.
TEST(CommandLine, FilesAloneAreTheWindowsToOpen) {
  struct Case {
    std::vector<std::string> arguments;
    bool files_only;
  };
  const Case cases[] = {{{"big500.gpx"}, true},          {{"a.gpx", "b b.gpx"}, true}, {{}, false},
                        {{"split", "a.gpx", "out"}, false}, {{"list", "a.gpx"}, false},  {{"a.gpx", "--json"}, false},
                        {{"--help"}, false},              {{"-h"}, false},              {{"--version"}, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(names_files_only(c.arguments), c.files_only) << ::testing::PrintToString(c.arguments);
  }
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
