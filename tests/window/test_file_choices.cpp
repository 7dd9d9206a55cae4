// The row of choices for the files: how tracks are cut into pieces, each a row of the list
// and a file of its own, and the pattern their names are made from, which the list shows.
#include <algorithm>

#include "app/texts.h"
#include "app_fixture.h"
#include "gpx_sources.h"
#include "time_zone.h"
#include "whole_files.h"

namespace fs = std::filesystem;

namespace {

class FileChoicesTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // A track over midnight in Seoul, and one without a time.
    write_file(source(),
               gpx("<trk><name>D</name><type>hiking</type><trkseg>"
                   "<trkpt lat='37.5' lon='127'><time>2024-05-02T14:30:00Z</time></trkpt>"
                   "<trkpt lat='37.5' lon='127'><time>2024-05-02T15:30:00Z</time></trkpt>"
                   "<trkpt lat='37.51' lon='127'><time>2024-05-02T16:00:00Z</time></trkpt></trkseg></trk>" +
                   track("C")));
    app->drop({source().u8string()});
    wait_for_list();
    tcl->set_var(app->output_dir_var, out().u8string());
  }
  fs::path source() const { return temp / "days.gpx"; }
  fs::path out() const { return temp / "out"; }
  void wait_for_list() {
    while (!app->track_list.lists(source().u8string())) tcl->handle_one_event();
  }
  // Chooses the `index`-th way of cutting as the combo box does, and waits for the list.
  void cut_by(int index) {
    tcl->call({app->pieces_box, "current", std::to_string(index)});
    tcl->call({"event", "generate", app->pieces_box, "<<ComboboxSelected>>"});
    wait_for_list();
  }
  // The name column of every row, as the person reads it.
  std::vector<std::string> names_in_list() {
    std::vector<std::string> names;
    for (const std::string& item : tcl->list_elements(tcl->call({app->track_list.tree, "children", ""}))) {
      names.push_back(tcl->call({app->track_list.tree, "set", item, "name"}));
    }
    return names;
  }
  void press_split() {
    tcl->call({app->split_btn, "invoke"});
    wait_for_run();
  }
  TimeZone seoul{"KST-9"};
};

}  // namespace

TEST_F(FileChoicesTest, EachPieceIsARowChosenOnItsOwnAndAFileOfItsOwn) {
  EXPECT_EQ(rows_in_view(), "1 2");
  cut_by(2);  // 날짜마다
  EXPECT_EQ(tcl->call({app->pieces_box, "get"}), "날짜마다");
  EXPECT_EQ(rows_in_view(), "1.1 1.2 2");
  EXPECT_EQ(tcl->call({app->track_list.tree, "set", *app->track_list.item_showing(1), "start"}), "2024-05-03 00:30");
  click_row(1, "chosen");  // the first day's piece left out
  EXPECT_EQ(tcl->call({app->track_list.status_label, "cget", "-text"}), "선택한 트랙: 2 / 3");
  press_split();
  EXPECT_EQ(files_in(out()), (std::vector<std::string>{"C.gpx", "D (2).gpx"}));
  // The piece holds its day's points only.
  const std::string piece = read_file(out() / "D (2).gpx");
  EXPECT_EQ(piece.find("14:30:00Z"), std::string::npos);
  EXPECT_NE(piece.find("16:00:00Z"), std::string::npos);

  // Back to one file per track: the list is made anew, a row a track.
  cut_by(0);
  EXPECT_EQ(rows_in_view(), "1 2");
}

TEST_F(FileChoicesTest, TheListShowsTheNamesThePatternGivesAndTheFilesHaveThem) {
  cut_by(3);  // 쉬는 시간마다, 30 minutes: the hour between the first points is a pause
  EXPECT_EQ(rows_in_view(), "1.1 1.2 2");
  EXPECT_EQ(names_in_list(), (std::vector<std::string>{"D", "D", "C"}));
  // Typed in the entry, or put in from the fields' menu.
  tcl->set_var(app->name_pattern_var, "{n} {type} {time}");
  EXPECT_EQ(tcl->call({app->track_list.tree, "heading", "name", "-text"}), "파일 이름");
  const std::vector<std::string> shown = names_in_list();
  EXPECT_EQ(shown, (std::vector<std::string>{"1 hiking 2330 (1).gpx", "1 hiking 0030 (2).gpx", "2.gpx"}));
  press_split();
  std::vector<std::string> sorted = shown;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(files_in(out()), sorted);
}

TEST_F(FileChoicesTest, MinutesOrAPatternThatCannotBeUsedAreToldBeforeARun) {
  struct Case {
    int way;
    const char* minutes;
    const char* pattern;
    std::string told;
  };
  for (const Case& c : {Case{3, "0", "{name}", "쉬는 시간은 1 이상의 분으로 입력해주세요."},
                        Case{3, "half an hour", "{name}", "쉬는 시간은 1 이상의 분으로 입력해주세요."},
                        Case{0, "30", "{date} {nmae}", texts::unknown_name_field("{nmae}")}}) {
    SCOPED_TRACE(c.minutes);
    cut_by(c.way);
    tcl->set_var(app->pause_minutes_var, c.minutes);
    tcl->set_var(app->name_pattern_var, c.pattern);
    const std::size_t before = boxes().size();
    tcl->call({app->split_btn, "invoke"});
    EXPECT_FALSE(app->run_in_progress());
    ASSERT_EQ(boxes().size(), before + 1);
    EXPECT_EQ(boxes().back().message, c.told);
  }
  EXPECT_FALSE(fs::exists(out()));
}

TEST_F(FileChoicesTest, MinutesTypedJustBeforeThePressAreListedFirstAndNothingUnchosenIsWritten) {
  cut_by(3);  // 30 minutes: the hour between the first points is a pause
  click_row(2, "chosen");  // 1.2 left out
  // The minutes typed, then the split button pressed by a real click, which takes the focus
  // first, or by its letter, which does not.
  for (const std::string& press : {std::string("click"), std::string("Alt-S")}) {
    SCOPED_TRACE(press);
    tcl->call({"focus", app->pause_minutes_box});
    tcl->set_var(app->pause_minutes_var, press == "click" ? "20" : "25");
    if (press == "click") {
      tcl->call({"update"});
      for (const char* event : {"<ButtonPress-1>", "<ButtonRelease-1>"}) {
        tcl->call({"event", "generate", app->split_btn, event, "-x", "5", "-y", "5"});
      }
    } else {
      tcl->call({"ttk::button::activate", app->split_btn});
    }
    EXPECT_FALSE(app->run_in_progress());
    wait_for_list();
    wait_for_log();
    EXPECT_EQ(log_texts().back(), texts::cut_changed_line);
    EXPECT_FALSE(fs::exists(out())) << "nothing is written from rows the person has not seen";
  }
  // Cut at 25 minutes, half an hour is a pause too: the rows to choose from are new.
  EXPECT_EQ(rows_in_view(), "1.1 1.2 1.3 2");
  click_row(2, "chosen");
  press_split();
  EXPECT_EQ(files_in(out()), (std::vector<std::string>{"C.gpx", "D (1).gpx", "D (3).gpx"}));
}
