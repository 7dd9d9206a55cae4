// What the destination holds while a run writes into it, and what a run does when its
// source or folder changes under it: a file has a track's name only once it is complete,
// and the run reads the file and fills the folder that were chosen, wherever their paths
// lead meanwhile.
#include <filesystem>
#include <functional>
#include <thread>

#include "app_fixture.h"
#ifdef QUILLMERE_STALL_FS
#include "stall_mount.h"
#endif

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace {

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

using FilesDuringRunTest = ThreeTracksTest;

// A kill at such a moment leaves no cut-off file under a name a track's file could have.
TEST_F(FilesDuringRunTest, ATrackHasItsNameOnlyOnceItsFileIsComplete) {
  struct Case { int buffer; std::vector<std::string> named; };
  for (const Case& c : {Case{10, {}}, Case{30, {"A.gpx"}}, Case{45, {"A.gpx", "B.gpx"}}}) {
    SCOPED_TRACE(c.buffer);
    fs::remove_all(out());
    pause_run(true, c.buffer);
    start_run(source().string(), out().string());
    wait_until_paused();
    std::vector<std::string> named, temporary, run_file;
    for (const std::string& name : files_in(out())) {
      const std::string extension = fs::path(name).extension().string();
      (name.front() != '.' ? named : extension == ".part" ? temporary : run_file).push_back(name);
    }
    EXPECT_EQ(named, c.named);
    for (const std::string& name : named) EXPECT_TRUE(ends_with(read_file(out() / fs::u8path(name)), "</gpx>")) << name;
    EXPECT_EQ(temporary.size(), 1u);  // the track being written
    ASSERT_EQ(run_file.size(), 1u);   // held by the run, so that a later run can tell it lives
    EXPECT_EQ(fs::path(run_file[0]).extension(), ".run");
#ifdef _WIN32
    // A leading dot hides nothing from Explorer: the run's own files are hidden, and a
    // track's file is shown though it was a hidden temporary before it was named.
    auto hidden = [&](const std::string& name) {
      return (GetFileAttributesW((out() / fs::u8path(name)).c_str()) & FILE_ATTRIBUTE_HIDDEN) != 0;
    };
    EXPECT_TRUE(hidden(temporary.at(0)));
    EXPECT_TRUE(hidden(run_file[0]));
    for (const std::string& name : named) EXPECT_FALSE(hidden(name)) << name;
#endif
    resume_run();
    wait_for_run();
    EXPECT_EQ(files_in(out()), (std::vector<std::string>{"A.gpx", "B.gpx", "C.gpx"}));
    EXPECT_EQ(files_logged_written(), files_in(out()));
  }
}

// The run reads the file and writes into the folder that were chosen, whatever becomes of
// their paths; a change of the file itself ends the run before another file is named, and
// takes back the files named before. Renaming another file over the source, or removing
// it, sets the change time of the file read: the run cannot tell that from a rewrite, and
// ends too.
TEST_F(FilesDuringRunTest, TheChosenSourceAndFolderHoldWhateverHappensToTheirPaths) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows refuses to rename a folder that a run holds open, and links need privileges there: "
                  "these swaps cannot happen";
#endif
  const fs::path original = temp / "original.gpx", moved = temp / "out.old", victim = temp / "victim";
  const std::string content = read_file(source());
  write_file(original, content);
  const std::string done = "작업 완료! (성공: 3 / 전체: 3)", changed = "작업 도중 치명적인 오류가 발생했습니다: 원본 파일이 작업 중에 변경되었습니다";
  auto swap_folder_for_link = [&] {
    fs::rename(out(), moved);
    fs::create_directory_symlink(victim, out());
  };
  struct Case {
    const char* change;  // made while B is written
    std::function<void()> make;
    fs::path holder;     // where the files end up
    std::vector<std::string> in_holder, logged;
    std::string last_line;
  };
  const Case cases[] = {
      {"folder renamed", [&] { fs::rename(out(), moved); }, moved, {"A.gpx", "B.gpx", "C.gpx"}, {"A.gpx", "B.gpx", "C.gpx"}, done},
      {"folder swapped for a link to another folder", swap_folder_for_link, moved, {"A.gpx", "B.gpx", "C.gpx"},
       {"A.gpx", "B.gpx", "C.gpx"}, done},
      {"B's name taken by a link to another folder's file", [&] { fs::create_symlink(victim / "B.gpx", out() / "B.gpx"); }, out(),
       {"A.gpx", "B.gpx", "B_1.gpx", "C.gpx"}, {"A.gpx", "B_1.gpx", "C.gpx"}, done},
      {"source replaced by another file",
       [&] {
         write_file(temp / "other.gpx", "<gpx xmlns='http://www.topografix.com/GPX/1/1'><trk><name>X</name></trk></gpx>");
         fs::rename(temp / "other.gpx", source());
       },
       out(), {}, {"A.gpx"}, changed},
      {"source removed", [&] { fs::remove(source()); }, out(), {}, {"A.gpx"}, changed},
      {"source rewritten in place", [&] { write_file(source(), std::string(content.size(), ' ')); }, out(), {},
       {"A.gpx"}, changed},
      {"source cut while the folder is swapped for a link",
       [&] {
         swap_folder_for_link();
         fs::resize_file(source(), content.size() / 2);
       },
       moved, {}, {"A.gpx"}, changed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    tcl->eval("set ::test::calls [dict create]");
    for (const fs::path& folder : {out(), moved, victim}) fs::remove_all(folder);
    write_file(source(), content);
    fs::create_directories(victim);
    write_file(victim / "B.gpx", "other data");
    pause_run(true, 30);
    start_run(source().string(), out().string());
    wait_until_paused();
    c.make();
    resume_run();
    wait_for_run();
    EXPECT_EQ(files_in(c.holder), c.in_holder);
    EXPECT_EQ(files_logged_written(), c.logged);
    if (c.last_line == done) {
      expect_written_files_match(original, c.holder);
    } else {  // the files logged written were taken back, and the log says so
      const std::vector<std::string> lines = log_texts();
      ASSERT_GE(lines.size(), 2u);
      EXPECT_EQ(lines[lines.size() - 2], "원본 파일이 바뀌어, 저장했던 파일 1개를 지웠습니다.");
    }
    EXPECT_EQ(log_texts().back(), c.last_line);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].title, c.last_line == done ? "완료" : "오류");
    EXPECT_EQ(files_in(victim), std::vector<std::string>{"B.gpx"});
    EXPECT_EQ(read_file(victim / "B.gpx"), "other data");
  }
}

#ifdef QUILLMERE_STALL_FS
// A source on a mount that stopped answering: while the flag file is there, every lookup of
// the source and every read of it hangs.
class StalledSourceTest : public ThreeTracksTest {
 protected:
  void SetUp() override {
    ThreeTracksTest::SetUp();
    const std::string refusal = mount_.mount("source", source(), flag(), mount_point());
    if (!refusal.empty()) GTEST_SKIP() << refusal;
  }
  void TearDown() override {
    mount_.unmount();
    ThreeTracksTest::TearDown();
  }
  fs::path mount_point() const { return temp / "mnt"; }
  fs::path flag() const { return temp / "hang"; }
  fs::path stalled_source() const { return mount_point() / "source.gpx"; }

 private:
  StallMount mount_;
};

TEST_F(StalledSourceTest, TheWindowAnswersStopsAndClosesWhileTheSourceHangs) {
  write_file(flag(), "");
  start_run(stalled_source().string(), out().string());  // its lookup hangs
  tcl->eval("set ::test::fired 0; after 10 {set ::test::fired 1}");
  while (tcl->eval("set ::test::fired") != "1") tcl->handle_one_event();
  tcl->call({app->split_btn, "invoke"});
  while (app->run_in_progress()) tcl->handle_one_event();
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].title, "중지됨");
  EXPECT_EQ(tcl->call({app->split_btn, "cget", "-text"}), "트랙 분리 실행(S)");

  // Found before it hung, then its read hangs; closing with 예 ends the event loop.
  fs::remove(flag());
  pause_run(false);
  start_run(stalled_source().string(), out().string());
  wait_until_paused();
  write_file(flag(), "");
  answer_dialog("tk_messageBox", "yes");
  tcl->call({"after", "0", tcl->call({"wm", "protocol", ".", "WM_DELETE_WINDOW"})});
  resume_run();  // on to the next read, which hangs
  tcl->run_event_loop();
  EXPECT_FALSE(app->run_in_progress());
}
#endif
