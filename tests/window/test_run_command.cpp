/*
 * Drives the split command with typed paths and checks what the person gets to see: message boxes,
 * log lines, the state of the button and the files left in the folder. Bad input must end in a
 * single error box before a run starts, with the log untouched. Good input clears the log, writes
 * a four-line header and then splits. A failure in the middle of a run must be reported in both
 * log and box, and the button must be usable again afterwards.
 */
#include <filesystem>
#include <system_error>

#include "app_fixture.h"
#include "system_messages.h"

#ifdef _WIN32
#include <windows.h>  // after the fixture: it makes MessageBox a macro
#endif

namespace fs = std::filesystem;

namespace {

// The system's own wording for a path that leads through a file, fetched at run time because it
// differs between platforms and languages.
const std::string no_folder = message_of_path_through_a_file();

const std::string two_tracks =
    "<gpx xmlns='http://www.topografix.com/GPX/1/1'><trk><name>A</name></trk><trk><name>B</name></trk></gpx>";

}  // namespace

using RunCommandTest = AppTest;

TEST_F(RunCommandTest, BadInputGetsOneErrorBoxAndLeavesTheLogAlone) {
  write_file(temp / "two.gpx", two_tracks);
  // An ordinary file, so that creating the folder "sub" beneath it must fail.
  write_file(temp / "plain-file", "");
  struct Case { std::string source, destination, message; };
  // The order of the checks shows in the cases: with both fields blank the source is named first,
  // and a missing source is reported although the destination is empty too. The wide space U+3000
  // counts as blank. Brackets and the dollar sign have a meaning in Tcl and must come through
  // unchanged.
  const Case cases[] = {
      {"   ", "   ", "분리할 원본 GPX 파일을 선택해주세요."},
      {" \u3000", (temp / "out").string(), "분리할 원본 GPX 파일을 선택해주세요."},
      {" " + (temp / "missing [x] $y.gpx").string() + " ", "", "선택한 파일이 존재하지 않습니다:\n" + (temp / "missing [x] $y.gpx").string()},
      {(temp / "two.gpx").string(), " \t", "저장할 폴더를 지정해주세요."},
      {(temp / "two.gpx").string(), (temp / "plain-file" / "sub").string(), "저장 폴더를 생성할 수 없습니다:\n" + no_folder},
  };
  // A line from before the attempt, which must still be the only one after each case.
  app->progress_log.append("선택된 파일: earlier line");
  for (const Case& c : cases) {
    // Forgets the boxes recorded so far, so that the count below is for this case alone.
    tcl->eval("set ::test::calls [dict create]");
    run_split(c.source, c.destination);
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 1u) << c.message;
    EXPECT_EQ(shown[0].icon, "error");
    EXPECT_EQ(shown[0].title, "오류");
    EXPECT_EQ(shown[0].message, c.message);
    EXPECT_EQ(log_texts(), std::vector<std::string>{"선택된 파일: earlier line"});
    // The answer "0" means not disabled: the button is ready for another try.
    EXPECT_EQ(tcl->call({app->split_btn, "instate", "disabled"}), "0");
    EXPECT_EQ(tcl->get_var(app->file_path_var), c.source);  // the entries keep what was typed
  }
  // The second case names this folder with a blank source, so the folder must not be created
  // before the source has passed its checks.
  EXPECT_FALSE(fs::exists(temp / "out"));
}

TEST_F(RunCommandTest, TrimsPathsCreatesMissingFoldersAndWritesTheHeader) {
  write_file(temp / "two.gpx", two_tracks);
  app->progress_log.append("old line");
  const fs::path destination = temp / "new" / "deeper";
  // The source ends in a line break, as a pasted path may, and two levels of the destination are
  // missing.
  run_split("  " + (temp / "two.gpx").string() + "\n", " " + destination.string() + " ");
  std::vector<LogLine> lines = log_lines();
  // Stops the test here if lines are missing, since the next checks index the first four. "old
  // line" must be gone, as the header starts at index 0.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0].text, "작업을 시작합니다...");
  EXPECT_EQ(lines[1].text, "대상 파일: " + (temp / "two.gpx").string());
  EXPECT_EQ(lines[2].text, "저장 폴더: " + destination.string());
  EXPECT_EQ(lines[3].text, "");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(lines[i].tag, "info");
  EXPECT_EQ(files_in(destination), (std::vector<std::string>{"A.gpx", "B.gpx"}));
  EXPECT_EQ(tcl->call({app->split_btn, "instate", "disabled"}), "0");
}

TEST_F(RunCommandTest, AFailureEscapingTheRunIsReportedAndRemovesItsPartialFile) {
  // The document type declaration makes the copy read the source in one go; just before its
  // first buffer the source is cut inside its first track.
  const fs::path source = temp / "changing.gpx";
  std::string points;
  // A point is 51 bytes, so the first track has about 51,000. The cut at 1000 bytes falls in the
  // 18th point, far from the track's end.
  for (int i = 0; i < 1000; ++i) points += "<trkpt lat='37.5' lon='127.0'><ele>1</ele></trkpt>\n";
  write_file(source, "<!DOCTYPE gpx><gpx xmlns='http://www.topografix.com/GPX/1/1'><trk><name>A</name><trkseg>\n" +
                         points + "</trkseg></trk><trk><name>B</name></trk></gpx>");
  bool cut = false;
  // The hook is also called while the run is not copying, and those calls are let pass. The flag
  // makes the cut happen once. Both locals are captured by reference, so the run has to end before
  // this test does.
  app->between_chunks_of_run = [&](const RunChannel&, bool copying) {
    if (copying && !cut) fs::resize_file(source, 1000);
    cut = cut || copying;
  };
  const fs::path destination = temp / "out";
  run_split(source.string(), destination.string());
  const std::string fatal = "작업 도중 치명적인 오류가 발생했습니다: ";
  std::vector<std::string> lines = log_texts();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), fatal + "원본 파일이 작업 중에 변경되었습니다");
  EXPECT_EQ(log_lines().back().tag, "error");
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].title, "오류");
  // Log and box open with different words but must give the same reason, so the reason is cut from
  // the log line and reused.
  EXPECT_EQ(boxes()[0].message, "트랙 분리 실패: " + lines.back().substr(fatal.size()));
  // Track A was being written when the source shrank, and its unfinished file must be gone.
  EXPECT_TRUE(files_in(destination).empty());
  EXPECT_EQ(tcl->call({app->split_btn, "instate", "disabled"}), "0");
}

#ifdef _WIN32
TEST_F(RunCommandTest, WindowsErrorsAreTheSystemsOwnWordsInTheUsersLanguage) {
  // The wording follows the user's display language, so on any other Windows the checks for Hangul
  // would fail for no fault of the app.
  if (PRIMARYLANGID(GetUserDefaultUILanguage()) != LANG_KOREAN) {
    GTEST_SKIP() << "needs Windows in Korean, as the test command runs the Windows suite";
  }
  write_file(temp / "two.gpx", two_tracks);
  write_file(temp / "plain-file", "");
  run_split((temp / "two.gpx").string(), (temp / "plain-file" / "sub").string());
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].message, "저장 폴더를 생성할 수 없습니다:\n" + no_folder);
  EXPECT_TRUE(has_hangul(no_folder)) << no_folder;

  // A source that another program holds open without sharing: the true reason, in Korean.
  const HANDLE held = CreateFileW((temp / "two.gpx").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  // The share mode of 0 refuses every other open while this handle lives. Without a valid handle
  // the run would simply succeed.
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  run_split((temp / "two.gpx").string(), (temp / "out").string());
  CloseHandle(held);
  const std::string in_use = windows_message(ERROR_SHARING_VIOLATION);
  EXPECT_TRUE(has_hangul(in_use)) << in_use;
  // The folder is fine this time, so the failure comes up when the source is read and is logged as
  // a parsing failure with the system's reason.
  EXPECT_EQ(log_texts().back(), "XML 파싱 실패: " + in_use);
}
#endif
