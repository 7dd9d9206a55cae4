// Several sources chosen at once: each is listed and split in turn, into a folder of its own
// under the destination (or all into one), and the end of them all is told once.
#include "app_fixture.h"
#include "gpx_sources.h"
#include "whole_files.h"

namespace fs = std::filesystem;

namespace {

class SeveralSourcesTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    fs::create_directories(in() / "other");
  }
  fs::path in() const { return temp / "in"; }
  // Opens the window's sources as the program started with them does, and waits for their lists.
  void open(const std::vector<fs::path>& sources) {
    std::vector<std::string> paths;
    for (const fs::path& source : sources) paths.push_back(source.u8string());
    app->open_files(paths);
    for (const std::string& path : paths) {
      while (!app->track_list.lists(path)) tcl->handle_one_event();
    }
  }
  void press_split() {
    tcl->call({app->split_btn, "invoke"});
    wait_for_run();
  }
};

// gpx() writes its declaration on a line of its own: the body starts on line 2.
std::string without_root_end(const std::string& document) { return document.substr(0, document.size() - 6); }

}  // namespace

TEST_F(SeveralSourcesTest, EachSourceGoesIntoAFolderNamedAfterItAndTheEndIsToldOnce) {
  // Equal track names, and two sources of one name in different folders.
  const fs::path trip = in() / "trip.gpx", day = in() / fs::u8path("둘째 날.gpx"), other = in() / "other" / "trip.gpx";
  for (const fs::path& source : {trip, day, other}) write_file(source, three_long_tracks());
  open({trip, day, other, trip});  // a file given twice is split once
  EXPECT_EQ(app->sources(), (std::vector<std::string>{trip.u8string(), day.u8string(), other.u8string()}));
  EXPECT_EQ(tcl->get_var(app->file_path_var), trip.u8string());
  EXPECT_EQ(tcl->get_var(app->output_dir_var), in().u8string());
  EXPECT_TRUE(shown(app->one_folder_btn));

  press_split();
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].icon, "info");
  EXPECT_EQ(boxes()[0].message, "원본 파일 3개의 트랙 분리가 완료되었습니다!\n(성공: 9 / 전체: 9)");
  const std::vector<std::string> log = log_texts();
  EXPECT_EQ(std::count(log.begin(), log.end(), "대상 파일: " + day.u8string()), 1) << "one log for them all";
  const auto second = std::find(log.begin(), log.end(), "대상 파일: " + day.u8string());
  ASSERT_GE(second - log.begin(), 2);
  EXPECT_EQ(*(second - 2), "") << "a line between one source's lines and the next one's";
  // The results are the destination, which holds each source's folder.
  tcl->call({app->open_folder_btn, "invoke"});
  ASSERT_EQ(opened_folders.size(), 1u);
  EXPECT_EQ(opened_folders[0], fs::absolute(in()));

  // Each folder holds what the source split alone writes.
  tcl->set_var(app->file_path_var, other.u8string());  // a source typed in place of the first is one alone
  EXPECT_FALSE(shown(app->one_folder_btn));
  run_split(other.u8string(), (temp / "alone").u8string());
  const std::vector<std::string> names = {"A.gpx", "B.gpx", "C.gpx"};
  ASSERT_EQ(files_in(temp / "alone"), names);
  for (const char* folder : {"trip", "둘째 날", "trip_1"}) {
    SCOPED_TRACE(folder);
    ASSERT_EQ(files_in(in() / fs::u8path(folder)), names);
    for (const std::string& name : names) {
      EXPECT_EQ(read_file(in() / fs::u8path(folder) / name), read_file(temp / "alone" / name));
    }
  }
}

TEST_F(SeveralSourcesTest, InOneFolderTheirFilesAreNamedApart) {
  const fs::path first = in() / "first.gpx", second = in() / "second.gpx";
  for (const fs::path& source : {first, second}) write_file(source, three_long_tracks());
  // Both chosen in the file chooser.
  answer_file_dialog({first.u8string(), second.u8string()});
  tcl->call({app->browse_file_btn, "invoke"});
  EXPECT_EQ(app->sources(), (std::vector<std::string>{first.u8string(), second.u8string()}));
  for (const fs::path& source : {first, second}) {
    while (!app->track_list.lists(source.u8string())) tcl->handle_one_event();
  }
  tcl->call({app->one_folder_btn, "invoke"});
  tcl->set_var(app->output_dir_var, (temp / "out").u8string());
  press_split();
  EXPECT_EQ(files_in(temp / "out"),
            (std::vector<std::string>{"A.gpx", "A_1.gpx", "B.gpx", "B_1.gpx", "C.gpx", "C_1.gpx"}));
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].message, "원본 파일 2개의 트랙 분리가 완료되었습니다!\n(성공: 6 / 전체: 6)");
}

TEST_F(SeveralSourcesTest, ASourceThatFailsIsToldAtTheEndAndTheRestAreSplit) {
  const fs::path good = in() / "good.gpx", bad = in() / "bad.gpx", cut = in() / "cut.gpx", last = in() / "last.gpx";
  write_file(good, three_long_tracks());
  write_file(bad, "Garmin export failed\n");
  write_file(cut, without_root_end(gpx(track("A") + track("B") + "\n<trk><name>C")));
  write_file(last, gpx(track("A") + track("B")));
  open({good, bad, cut, last});
  answer_dialog("tk_messageBox", "yes");  // the whole tracks of the cut source are saved
  press_split();
  const std::vector<MessageBox> shown = boxes();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[0].message.find("온전한 트랙 2개를 저장할까요?"), std::string::npos) << shown[0].message;
  EXPECT_EQ(shown[1].icon, "warning");
  EXPECT_EQ(shown[1].message,
            "원본 파일 4개 중 2개를 모두 분리했습니다.\n(성공: 7 / 전체: 7)\n\n다 분리하지 못한 파일:\n"
            "• bad.gpx: 읽을 수 없음\n• cut.gpx: 손상 전의 온전한 트랙 2개만 저장");
  EXPECT_EQ(files_in(in() / "good").size(), 3u);
  EXPECT_FALSE(fs::exists(in() / "bad")) << "a folder that got no file does not stay";
  EXPECT_EQ(files_in(in() / "cut"), (std::vector<std::string>{"A.gpx", "B.gpx"}));
  EXPECT_EQ(files_in(in() / "last"), (std::vector<std::string>{"A.gpx", "B.gpx"}));
}

TEST_F(SeveralSourcesTest, AStopEndsThemAll) {
  const fs::path first = in() / "first.gpx", second = in() / "second.gpx";
  for (const fs::path& source : {first, second}) write_file(source, three_long_tracks());
  open({first, second});
  pause_run(true, 1);
  tcl->call({app->split_btn, "invoke"});
  wait_until_paused();
  tcl->call({app->split_btn, "invoke"});  // the stop button now
  wait_for_run();
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].message.substr(boxes()[0].message.rfind('\n') + 1), "중지하여 분리하지 않은 원본 파일: 1개");
  EXPECT_FALSE(fs::exists(in() / "second"));
}

TEST_F(SeveralSourcesTest, ALaterSourceIsSplitAsItsRowsAreChosenWhenItsTurnComes) {
  const fs::path first = in() / "first.gpx", second = in() / "second.gpx";
  for (const fs::path& source : {first, second}) write_file(source, three_long_tracks());
  open({first, second});
  tcl->set_var(app->output_dir_var, (temp / "out").u8string());
  pause_run(true, 1);
  tcl->call({app->split_btn, "invoke"});
  wait_until_paused();
  // While the first is split: the second's heading is row 5, its first track row 6.
  click_row(6, "chosen");
  EXPECT_EQ(app->track_list.chosen(second.u8string()), (std::vector<bool>{false, true, true}));
  resume_run();
  wait_for_run();
  EXPECT_EQ(files_in(temp / "out" / "first"), (std::vector<std::string>{"A.gpx", "B.gpx", "C.gpx"}));
  EXPECT_EQ(files_in(temp / "out" / "second"), (std::vector<std::string>{"B.gpx", "C.gpx"}));
}
