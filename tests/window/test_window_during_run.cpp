// The window while a split works beside the event loop: it answers, shows progress, keeps
// its inputs locked, can stop the run or close, and takes paths as people paste or drop them.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

#include "app_fixture.h"

#ifdef _WIN32
#include <windows.h>  // after the fixture: it makes MessageBox a macro
#include <shlobj.h>
#endif

namespace fs = std::filesystem;

class WindowDuringRunTest : public ThreeTracksTest {
 protected:
  // Key events go to the window that has the X focus, which tests running side by side
  // on one display take from each other; so the key's binding is run as Tk runs it.
  void press_return(const std::string& widget) {
    std::string binding = tcl->call({"bind", widget, "<Return>"});
    ASSERT_FALSE(binding.empty());
    for (std::size_t at; (at = binding.find("%W")) != std::string::npos;) binding.replace(at, 2, widget);
    tcl->call({"uplevel", "#0", binding});
  }
  bool disabled(const std::string& widget) { return tcl->call({widget, "instate", "disabled"}) == "1"; }
  // A read of a source on a share that stopped answering: the next run holds at its first
  // buffer and hears no stop until it is let go.
  struct Read {
    std::atomic<bool> hanging{false}, let_go{false}, returned{false};
  };
  std::shared_ptr<Read> hang_next_run() {
    auto read = std::make_shared<Read>();
    app->between_chunks_of_run = [read, first = true, wake = tcl->main_thread_post()](const RunChannel&, bool) mutable {
      if (!first) return;
      first = false;
      read->hanging = true;
      wake([] {});  // the window's thread may be waiting for an event to look again
      while (!read->let_go) std::this_thread::yield();
      read->returned = true;
    };
    start_run(source().string(), out().string());
    while (!read->hanging) tcl->handle_one_event();
    return read;
  }
  // Records every value the progress bar and its text are given.
  void record_progress() {
    tcl->eval("namespace eval ::test { variable progress {} }");
    for (const std::string& widget : {app->progress_bar, app->progress_label}) {
      tcl->call({"rename", widget, "::test::widget" + widget});
      tcl->call({"proc", widget, "args",
                 "if {[lindex $args 0] eq \"configure\"} { lappend ::test::progress [lindex $args 2] }\n"
                 "::test::widget" + widget + " {*}$args"});
    }
  }
};

// What a run shows and does while it works, is stopped or is closed, on either way the split
// takes: the exact way (the source's document type declaration sends it there) and the fast.
class RunOnEitherWayTest : public WindowDuringRunTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    WindowDuringRunTest::SetUp();
    if (fast()) write_file(source(), three_long_tracks(false));
  }
  bool fast() const { return GetParam(); }
};
INSTANTIATE_TEST_SUITE_P(Ways, RunOnEitherWayTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "fast" : "exact"; });

TEST_P(RunOnEitherWayTest, TheWindowAnswersAndLocksItsInputsWhileTheRunWorks) {
  EXPECT_TRUE(disabled(app->open_folder_btn));  // nothing written yet
  for (bool copying : {false, true}) {
    SCOPED_TRACE(copying ? "while copying" : "while checking");
    tcl->eval("set ::test::calls [dict create]");
    pause_run(copying);
    start_run(source().string(), out().string());
    wait_until_paused();
    // The split holds still on its thread; the event loop goes on: a timer fires.
    tcl->eval("set ::test::fired 0; after 10 {set ::test::fired 1}");
    while (tcl->eval("set ::test::fired") != "1") tcl->handle_one_event();
    EXPECT_TRUE(app->run_in_progress());
    for (const std::string& widget : {app->file_entry, app->output_entry, app->browse_file_btn, app->browse_dir_btn,
                                      app->open_folder_btn}) {
      EXPECT_TRUE(disabled(widget)) << widget;
    }
    EXPECT_FALSE(disabled(app->split_btn));
    EXPECT_EQ(tcl->call({app->split_btn, "cget", "-text"}), "중지(S)");
    // Return in an entry starts no second run: the log of this one stays.
    wait_for_log();
    const std::vector<std::string> log_before = log_texts();
    press_return(app->file_entry);
    wait_for_log();
    EXPECT_EQ(log_texts(), log_before);
    EXPECT_TRUE(boxes().empty());

    resume_run();
    wait_for_run();
    for (const std::string& widget : {app->file_entry, app->output_entry, app->browse_file_btn, app->browse_dir_btn,
                                      app->open_folder_btn, app->split_btn}) {
      EXPECT_FALSE(disabled(widget)) << widget;
    }
    EXPECT_EQ(tcl->call({app->split_btn, "cget", "-text"}), "트랙 분리 실행(S)");
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].title, "완료");
  }
  tcl->call({app->open_folder_btn, "invoke"});
  EXPECT_EQ(opened_folders, std::vector<fs::path>{out()});
}

TEST_F(WindowDuringRunTest, ProgressGrowsToTheEndAndItsTextSaysWhatTheBarShows) {
  record_progress();
  run_split(source().string(), out().string());
  // The bar and its text are set in turn: value, then text.
  const std::vector<std::string> shown = tcl->list_elements(tcl->eval("set ::test::progress"));
  ASSERT_GE(shown.size(), 6u);
  int last_share = -1;
  std::string saving;  // the last "저장 중" text
  for (std::size_t i = 0; i + 1 < shown.size(); i += 2) {
    const int share = std::stoi(shown[i]);
    const std::string& text = shown[i + 1];
    SCOPED_TRACE(shown[i] + " " + text);
    EXPECT_GE(share, last_share);
    last_share = share;
    if (text.empty() || i + 2 == shown.size()) continue;  // the run's start, and its end below
    const std::string percent = std::to_string(share) + "%";
    if (text.rfind("확인 중 ", 0) == 0) {
      EXPECT_EQ(text, "확인 중 " + percent);
    } else {
      ASSERT_EQ(text.rfind("저장 중 " + percent + " (", 0), 0u);
      saving = text;
    }
  }
  EXPECT_EQ(saving, "저장 중 100% (3 / 3)");
  // The run's end stays in the row: a full bar and the summary.
  EXPECT_EQ(shown[shown.size() - 2], "100");
  EXPECT_EQ(shown.back(), "완료 (성공: 3 / 전체: 3)");
}

TEST_P(RunOnEitherWayTest, StopEndsTheRunAndLeavesOnlyCompleteFiles) {
  struct Case { const char* moment; bool copying; int buffer; std::size_t written; };
  // The exact way copies track by track. The fast way reads every track before it names
  // the first file (and which of its threads reads which buffer is the machine's choice, so
  // it is held at its first), then names them one after another, the file in hand when the
  // stop came included.
  const std::vector<Case> cases =
      fast() ? std::vector<Case>{{"as the source is read", false, 1, 0}, {"as the second file is named", true, 2, 2}}
             : std::vector<Case>{{"while checking", false, 30, 0}, {"inside the second track", true, 30, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moment);
    tcl->eval("set ::test::calls [dict create]");
    fs::remove_all(out());
    pause_run(c.copying, c.buffer);
    start_run(source().string(), out().string());
    wait_until_paused();
    tcl->call({app->split_btn, "invoke"});
    wait_for_run();

    std::vector<std::string> log = log_texts(4);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "사용자가 작업을 중지했습니다.");
    EXPECT_EQ(log_lines().back().tag, "warning");
    const std::vector<std::string> written = files_logged_written();
    EXPECT_EQ(written.size(), c.written);  // the track being read when the stop came is not written
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].icon, "warning");
    EXPECT_EQ(boxes()[0].title, "중지됨");
    // Stopped during the check, there are no tracks to count yet.
    const std::string counts = "(성공: " + std::to_string(written.size()) + " / 전체: 3)";
    EXPECT_EQ(boxes()[0].message, c.copying ? "작업을 중지했습니다.\n" + counts
                                            : "파일을 확인하는 중에 작업을 중지했습니다.\n저장한 파일은 없습니다.");
    EXPECT_EQ(tcl->call({app->progress_label, "cget", "-text"}), c.copying ? "중지됨 " + counts : "확인 중 중지됨");
    EXPECT_EQ(files_in(out()), written);
    expect_written_files_match(source(), out(), false);
    EXPECT_EQ(tcl->call({app->split_btn, "cget", "-text"}), "트랙 분리 실행(S)");
    EXPECT_FALSE(disabled(app->file_entry));
  }
}

TEST_F(WindowDuringRunTest, TheSecondClickOfADoubleClickDoesNotStopTheRunItStarted) {
  // Clicks as the X server reports them, at given times in ms: Tk alone decides what a
  // double click is.
  auto click = [&](int time) {
    for (auto [event, at] : {std::pair{"<ButtonPress-1>", time}, {"<ButtonRelease-1>", time + 10}}) {
      tcl->call({"event", "generate", app->split_btn, event, "-x", "5", "-y", "5", "-time", std::to_string(at)});
    }
  };
  tcl->set_var(app->file_path_var, source().string());
  tcl->set_var(app->output_dir_var, out().string());
  tcl->call({"update"});
  pause_run(true);
  click(1000);
  click(1200);  // within a double click of the first: the run goes on
  wait_until_paused();
  EXPECT_FALSE(disabled(app->split_btn));
  EXPECT_EQ(tcl->call({app->split_btn, "cget", "-text"}), "중지(S)");
  click(5000);  // a click of its own stops it
  wait_for_run();
  wait_for_log();
  EXPECT_EQ(log_texts().back(), "사용자가 작업을 중지했습니다.");
}

TEST_F(WindowDuringRunTest, ReturnOnAFocusedButtonPressesIt) {
  tcl->set_var(app->file_path_var, source().string());
  tcl->set_var(app->output_dir_var, out().string());
  press_return(app->split_btn);
  wait_for_run();
  EXPECT_EQ(files_in(out()), (std::vector<std::string>{"A.gpx", "B.gpx", "C.gpx"}));
  press_return(app->open_folder_btn);
  EXPECT_EQ(opened_folders, std::vector<fs::path>{out()});
}

TEST_F(WindowDuringRunTest, AFolderThatNoFileManagerCouldOpenIsToldInABox) {
  run_split(source().string(), out().string());
  tcl->eval("set ::test::calls [dict create]");
  // The file manager's answer comes late, from a thread of its own.
  std::thread answer;
  app->open_in_file_manager = [&](const fs::path&, std::function<void()> failed) {
    answer = std::thread(std::move(failed));
  };
  tcl->call({app->open_folder_btn, "invoke"});
  answer.join();
  while (boxes().empty()) tcl->handle_one_event();
  EXPECT_EQ(boxes()[0].icon, "error");
  EXPECT_EQ(boxes()[0].message, "파일 관리자로 폴더를 열 수 없습니다. 저장한 파일은 이 폴더에 있습니다:\n" + out().string());
}

TEST_P(RunOnEitherWayTest, ClosingDuringARunAsksFirst) {
  // No: the question goes away and the run goes on to its end.
  answer_dialog("tk_messageBox", "no");
  pause_run(true);
  start_run(source().string(), out().string());
  wait_until_paused();
  tcl->call({app->exit_btn, "invoke"});
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].icon, "warning");
  EXPECT_EQ(boxes()[0].message, "작업이 진행 중입니다. 중지하고 닫을까요?");
  const std::vector<std::string> question = dialog_calls("tk_messageBox")[0];
  // Return on the question keeps the run going.
  EXPECT_EQ(std::vector<std::string>(question.end() - 4, question.end()),
            (std::vector<std::string>{"-type", "yesno", "-default", "no"}));
  resume_run();
  wait_for_run();
  EXPECT_EQ(log_texts().back(), "작업 완료! (성공: 3 / 전체: 3)");

  // Yes, through the window's close box: the run stops, no unfinished file stays, the loop ends.
  answer_dialog("tk_messageBox", "yes");
  fs::remove_all(out());
  pause_run(true);
  start_run(source().string(), out().string());
  wait_until_paused();
  EXPECT_TRUE(loop_ends_with_the_run(tcl->call({"wm", "protocol", ".", "WM_DELETE_WINDOW"})));
  EXPECT_FALSE(app->run_in_progress());
  wait_for_log();  // the lines the run told as the loop ended
  const std::vector<std::string> written = files_logged_written();
  EXPECT_EQ(files_in(out()), written);
  EXPECT_LT(written.size(), 3u);
}

TEST_P(RunOnEitherWayTest, StopAndCloseActWhileAReadOfTheSourceDoesNotReturn) {
  const std::shared_ptr<Read> stopped = hang_next_run();
  tcl->call({app->split_btn, "invoke"});
  while (app->run_in_progress()) tcl->handle_one_event();
  EXPECT_FALSE(stopped->returned);  // the window did not wait for the read
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].title, "중지됨");
  EXPECT_EQ(boxes()[0].message, "원본 파일이나 폴더가 응답하지 않아 기다리지 않고 작업을 중지했습니다.\n(저장한 파일: 0개)");
  wait_for_log();
  EXPECT_EQ(log_texts().back(), "사용자가 작업을 중지했습니다.");
  EXPECT_EQ(tcl->call({app->split_btn, "cget", "-text"}), "트랙 분리 실행(S)");
  EXPECT_FALSE(disabled(app->split_btn));
  EXPECT_FALSE(disabled(app->file_entry));

  // Closing with 예 ends the event loop while the read still hangs.
  const std::shared_ptr<Read> closed = hang_next_run();
  answer_dialog("tk_messageBox", "yes");
  tcl->call({"after", "0", tcl->call({"wm", "protocol", ".", "WM_DELETE_WINDOW"})});
  tcl->run_event_loop();
  EXPECT_FALSE(closed->returned);

  // Let go, the reads return and their runs end by themselves, removing their working files.
  for (const auto& read : {stopped, closed}) read->let_go = true;
  ASSERT_TRUE(BackgroundRun::abandoned_works_end_within(std::chrono::seconds(60)));
  EXPECT_TRUE(stopped->returned && closed->returned);
  EXPECT_EQ(files_in(out()), std::vector<std::string>{});
}

TEST_P(RunOnEitherWayTest, ARunThatEndsUnderTheQuestionAboutClosingEndsAsItsAnswerSays) {
  // The run hangs and is stopped, and the close box is pressed: its question stays open
  // until the window has stopped waiting for the run, which ends the run under it.
  const TclCommand wait_for_the_end = tcl->define_command("::test::wait_for_the_end", [&] {
    while (log_texts().empty() || log_texts().back() != "사용자가 작업을 중지했습니다.") tcl->handle_one_event();
  });
  tcl->eval(R"tcl(proc tk_messageBox {args} {
    set answer [::test::record tk_messageBox $args]
    if {[lsearch -exact $args yesno] < 0} { return ok }
    ::test::wait_for_the_end
    return $answer
  })tcl");
  std::vector<std::shared_ptr<Read>> reads;
  for (const char* answer : {"no", "yes"}) {
    SCOPED_TRACE(answer);
    tcl->eval("set ::test::calls [dict create]");
    answer_dialog("tk_messageBox", answer);
    app->progress_log.clear();  // so that the end waited for is this run's
    reads.push_back(hang_next_run());
    tcl->call({app->split_btn, "invoke"});
    const std::string question = "작업이 진행 중입니다. 중지하고 닫을까요?";
    if (answer == std::string("no")) {
      // No: the run's end is told once the question is answered, and the window is as before the run.
      tcl->call({app->exit_btn, "invoke"});
      EXPECT_FALSE(app->run_in_progress());
      ASSERT_EQ(boxes().size(), 2u);
      EXPECT_EQ(boxes()[0].message, question);
      EXPECT_EQ(boxes()[1].title, "중지됨");
      EXPECT_EQ(tcl->call({app->split_btn, "cget", "-text"}), "트랙 분리 실행(S)");
      EXPECT_FALSE(disabled(app->file_entry));
    } else {
      // Yes: the event loop ends with the run, and nothing more is told.
      EXPECT_TRUE(loop_ends_with_the_run(app->exit_btn + " invoke"));
      EXPECT_FALSE(app->run_in_progress());
      ASSERT_EQ(boxes().size(), 1u);
      EXPECT_EQ(boxes()[0].message, question);
    }
  }
  for (const auto& read : reads) read->let_go = true;
  ASSERT_TRUE(BackgroundRun::abandoned_works_end_within(std::chrono::seconds(60)));
  EXPECT_EQ(files_in(out()), std::vector<std::string>{});
}

TEST_F(WindowDuringRunTest, QuotedPathsArePastedPaths) {
  struct Case { std::string source, destination; std::string box; };
  const std::string quoted_dest = "  \"" + (temp / "quoted dest").string() + " \" ";
  const Case cases[] = {
      {"\"" + source().string() + "\"", quoted_dest, "트랙 분리가 완료되었습니다!\n(성공: 3 / 전체: 3)"},
      {"\"" + source().string(), out().string(), "선택한 파일이 존재하지 않습니다:\n\"" + source().string()},
      {"\"  \"", out().string(), "분리할 원본 GPX 파일을 선택해주세요."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    tcl->eval("set ::test::calls [dict create]");
    run_split(c.source, c.destination);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].message, c.box);
  }
  EXPECT_EQ(files_in(temp / "quoted dest"), (std::vector<std::string>{"A.gpx", "B.gpx", "C.gpx"}));
  EXPECT_EQ(files_in(temp), (std::vector<std::string>{"quoted dest", "source.gpx"}));
}

TEST_F(WindowDuringRunTest, ReturnInEitherEntryStartsTheRun) {
  for (const std::string& entry : {app->file_entry, app->output_entry}) {
    SCOPED_TRACE(entry);
    tcl->eval("set ::test::calls [dict create]");
    tcl->set_var(app->file_path_var, source().string());
    tcl->set_var(app->output_dir_var, out().string());
    press_return(entry);
    wait_for_run();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].title, "완료");
  }
  EXPECT_EQ(files_in(out()).size(), 6u);
}

TEST_F(WindowDuringRunTest, DroppedFilesAndFoldersFillTheirEntries) {
  const std::string binding = tcl->call({"bind", ".", "<<Drop:DND_Files>>"});
  if (binding.empty()) GTEST_SKIP() << "TkDND is not installed here, so the window takes no drops";
  // As TkDND delivers a drop: the binding's %D replaced by the text/uri-list that the drag
  // source sent, here with its paths unescaped, as some sources send them.
  auto drop = [&](const std::vector<std::string>& paths) {
    std::string uri_list;
    for (const std::string& path : paths) uri_list += "file://" + path + "\r\n";
    tcl->call({"uplevel", "#0", tcl->call({"string", "map", tcl->call({"list", "%D", tcl->call({"list", uri_list})}), binding})});
  };
  const fs::path odd = temp / "[exec touch pwned] {x} $y";
  fs::create_directories(odd);
  write_file(odd / "a b.gpx", three_long_tracks());

  write_file(temp / "other.gpx", three_long_tracks());
  drop({(odd / "a b.gpx").string(), (temp / "other.gpx").string()});
  EXPECT_EQ(tcl->get_var(app->file_path_var), (odd / "a b.gpx").string());
  EXPECT_EQ(app->sources(), (std::vector<std::string>{(odd / "a b.gpx").string(), (temp / "other.gpx").string()}));
  EXPECT_EQ(tcl->get_var(app->output_dir_var), odd.string());
  fs::create_directories(out());
  drop({(temp / "." / "out").string()});
  EXPECT_EQ(tcl->get_var(app->file_path_var), (odd / "a b.gpx").string());
  EXPECT_EQ(tcl->get_var(app->output_dir_var), out().string());
  wait_for_log();
  EXPECT_EQ(log_texts(), (std::vector<std::string>{"선택된 파일: " + (odd / "a b.gpx").string(),
                                                   "선택된 파일: " + (temp / "other.gpx").string(),
                                                   "저장 폴더 변경됨: " + out().string()}));
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_FALSE(fs::exists(odd / "pwned"));
}

#ifndef _WIN32
namespace {

// Runs a command beside the event loop, which it wakes when it ends, with its output and
// its exit status. The arguments go out as UTF-8, whatever the locale of the test.
constexpr const char* command_beside_the_loop = R"tcl(
namespace eval ::test { variable output "" status "" }
proc ::test::start {args} {
  encoding system utf-8
  set ::test::output ""
  set ::test::status ""
  set pipe [open |[concat $args [list 2>@1]] r]
  fconfigure $pipe -blocking 0
  fileevent $pipe readable [list ::test::read_output $pipe]
}
proc ::test::read_output {pipe} {
  append ::test::output [read $pipe]
  if {![eof $pipe]} return
  fconfigure $pipe -blocking 1
  set ::test::status [expr {[catch {close $pipe} message options] ? [lindex [dict get $options -errorcode] end] : 0}]
}
)tcl";

}  // namespace

TEST_F(WindowDuringRunTest, FilesDraggedFromTheFileManagerLandOnAnyWidgetExceptDuringARun) {
  if (tcl->call({"bind", ".", "<<Drop:DND_Files>>"}).empty()) {
    GTEST_SKIP() << "TkDND is not installed here, so the window takes no drops";
  }
  tcl->eval(command_beside_the_loop);
  tcl->call({"update"});  // the window shown, where the drags aim
  // Drags `paths` from another program onto the middle of `widget` as a file manager does,
  // until that program has its answer: "accepted" or "refused" (`how` may make the drag
  // source vanish mid-drag).
  auto drag = [&](const std::string& widget, const std::vector<fs::path>& paths, const char* how = nullptr) {
    auto middle = [&](const char* side, const char* size) {
      return std::to_string(std::stoi(tcl->call({"winfo", side, widget})) + std::stoi(tcl->call({"winfo", size, widget})) / 2);
    };
    std::vector<std::string> words = {"::test::start", QUILLMERE_XDND_DRAG};
    if (how) words.push_back(how);
    for (std::string word : {tcl->call({"winfo", "id", "."}), middle("rootx", "width"), middle("rooty", "height")}) {
      words.push_back(std::move(word));
    }
    for (const fs::path& path : paths) words.push_back(path.u8string());
    tcl->call(std::vector<std::string_view>(words.begin(), words.end()));
    while (tcl->get_var("::test::status").empty()) tcl->handle_one_event();
    return tcl->get_var("::test::output");
  };
  const fs::path hangul = temp / fs::u8path("한 트랙 100%.gpx");
  write_file(hangul, three_long_tracks());

  // A drag source that vanishes mid-drag leaves the window as it was: the X server's errors
  // about the window that is gone end nothing, and the next drag lands.
  const std::string vanished = drag(app->log_area, {hangul}, "--source-vanishes");
  if (tcl->get_var("::test::status") == "2") GTEST_SKIP() << vanished;
  EXPECT_EQ(vanished, "vanished\n");
  tcl->call({"update"});
  EXPECT_EQ(tcl->get_var(app->file_path_var), "");

  const std::string answer = drag(app->log_area, {hangul, temp / "other.gpx"});
  EXPECT_EQ(answer, "accepted\n");
  EXPECT_EQ(tcl->get_var(app->file_path_var), hangul.u8string());
  EXPECT_EQ(tcl->get_var(app->output_dir_var), temp.u8string());

  pause_run(true, 1);  // in the copy, which a run has whether or not it takes over the list's survey
  start_run(hangul.u8string(), out().u8string());
  wait_until_paused();
  EXPECT_EQ(drag(app->title_label, {temp}), "refused\n");
  EXPECT_EQ(tcl->get_var(app->output_dir_var), out().u8string());  // the inputs are locked
  resume_run();
  wait_for_run();
}
#else
TEST_F(WindowDuringRunTest, FilesDroppedFromExplorerFillTheirEntriesExceptDuringARun) {
  const HWND window = reinterpret_cast<HWND>(std::stoull(tcl->call({"winfo", "id", "."}), nullptr, 16));
  // As Explorer delivers a drop: WM_DROPFILES with the paths, which the receiver frees.
  auto drop = [&](const std::vector<fs::path>& paths) {
    std::wstring list;
    for (const fs::path& path : paths) list += path.native() + L'\0';
    list += L'\0';
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + list.size() * sizeof(wchar_t));
    auto* files = static_cast<DROPFILES*>(GlobalLock(memory));
    files->pFiles = sizeof(DROPFILES);
    files->fWide = TRUE;
    std::memcpy(files + 1, list.data(), list.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    SendMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
  };
  const fs::path odd = temp / fs::u8path("[exec touch pwned] {x} $y 산책 💥");
  fs::create_directories(odd);
  write_file(odd / "a b.gpx", three_long_tracks());

  write_file(temp / "other.gpx", three_long_tracks());
  drop({odd / "a b.gpx", temp / "other.gpx"});
  EXPECT_EQ(tcl->get_var(app->file_path_var), (odd / "a b.gpx").u8string());
  EXPECT_EQ(app->sources(), (std::vector<std::string>{(odd / "a b.gpx").u8string(), (temp / "other.gpx").u8string()}));
  EXPECT_EQ(tcl->get_var(app->output_dir_var), odd.u8string());
  fs::create_directories(out());
  drop({out()});
  EXPECT_EQ(tcl->get_var(app->output_dir_var), out().u8string());
  wait_for_log();
  EXPECT_EQ(log_texts(), (std::vector<std::string>{"선택된 파일: " + (odd / "a b.gpx").u8string(),
                                                   "선택된 파일: " + (temp / "other.gpx").u8string(),
                                                   "저장 폴더 변경됨: " + out().u8string()}));

  pause_run(true, 1);  // in the copy, which a run has whether or not it takes over the list's survey
  start_run((odd / "a b.gpx").u8string(), out().u8string());
  wait_until_paused();
  drop({temp});
  EXPECT_EQ(tcl->get_var(app->output_dir_var), out().u8string());  // the inputs are locked
  resume_run();
  wait_for_run();
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_FALSE(fs::exists(odd / "pwned"));
}
#endif
