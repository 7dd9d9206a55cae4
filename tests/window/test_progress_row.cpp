// The progress row shows one figure at a time, and never one of another source's run.
#include "app_fixture.h"
#include "gpx_sources.h"
#include "whole_files.h"

namespace {

class ProgressRowTest : public ThreeTracksTest {
 protected:
  std::string progress_text() { return tcl->call({app->progress_label, "cget", "-text"}); }
  std::string list_status() { return tcl->call({app->track_list.status_label, "cget", "-text"}); }
};

}  // namespace

TEST_F(ProgressRowTest, ARunThatTakesOverTheListingLeavesItsFigureAlone) {
  const std::string typed = source().u8string();
  tcl->set_var(app->file_path_var, typed);
  tcl->call({"::quillmere::list_tracks"});
  while (list_status().rfind("트랙 목록을 읽는 중 ", 0) != 0) tcl->handle_one_event();
  // The listing must still be unfinished here, or the run would have nothing to take over.
  ASSERT_TRUE(app->track_list.being_made(typed));
  // The pause is requested before the button is pressed, so that the run is held while the list's
  // label is read. resume_run() has to come before wait_for_run(), since a held run does not end.
  pause_run(false);
  tcl->set_var(app->output_dir_var, out().u8string());
  tcl->call({app->split_btn, "invoke"});
  wait_until_paused();
  EXPECT_EQ(list_status(), "");  // the run's figure is the one shown
  resume_run();
  wait_for_run();
  EXPECT_EQ(progress_text(), "완료 (성공: 3 / 전체: 3)");
  while (list_status() != "선택한 트랙: 3 / 3") tcl->handle_one_event();
}

TEST_F(ProgressRowTest, ChoosingOrDroppingAnotherSourceClearsHowTheLastRunEnded) {
  const std::string other = (temp / "other.gpx").u8string(), broken = (temp / "broken.gpx").u8string();
  write_file(other, gpx(track("A") + track("B")));
  write_file(broken, "not a gpx file");
  run_split(source().u8string(), out().u8string());
  // The figure must be there first, or the empty text after the drop would prove nothing.
  ASSERT_EQ(progress_text(), "완료 (성공: 3 / 전체: 3)");
  app->drop({other});
  EXPECT_EQ(progress_text(), "");
  EXPECT_EQ(tcl->call({app->progress_bar, "cget", "-value"}), "0");

  run_split(broken, out().u8string());
  ASSERT_EQ(progress_text(), "읽을 수 없음");
  // The chooser's answer is set before the button opens it. This half covers a run that failed,
  // cleared by choosing a file instead of dropping one.
  answer_dialog("tk_getOpenFile", other);
  tcl->call({app->browse_file_btn, "invoke"});
  EXPECT_EQ(progress_text(), "");
}
