// The window from the keyboard: Tab goes through it in the order it is seen, the source entry
// has the focus at start, Alt with a button's underlined letter presses it, and Escape asks a
// run to stop.
#include <string>
#include <vector>

#include "app_fixture.h"
#include "whole_files.h"

namespace {

// A key pressed in `widget` as Tk handles it: the script bound to the key, or to a virtual
// event of it (Tab is <<NextWindow>>), for each of the widget's binding tags in turn, until
// one breaks. X's focus cannot be relied on here, as other tests' windows share the display.
constexpr const char* press_key = R"tcl(
proc ::test::press {widget key} {
  set events [list $key]
  foreach virtual [event info] {
    if {$key in [event info $virtual]} { lappend events $virtual }
  }
  foreach tag [bindtags $widget] {
    set script ""
    foreach event $events {
      if {[set script [bind $tag $event]] ne ""} break
    }
    if {$script eq ""} continue
    set code [catch {uplevel #0 [string map [list %W $widget] $script]} result]
    if {$code == 3} break
    if {$code == 1} { return -code error $result }
  }
}
)tcl";

class WindowKeysTest : public ThreeTracksTest {
 protected:
  void SetUp() override {
    ThreeTracksTest::SetUp();
    tcl->eval(press_key);
    tcl->call({"update"});
  }
  void press(const std::string& widget, const std::string& key) { tcl->call({"::test::press", widget, key}); }
  // The widget that has the focus in the window, or gets it when the window has it again.
  std::string focused() { return tcl->call({"focus", "-lastfor", "."}); }
  // The widgets that Tab goes through from the source entry, once round.
  std::vector<std::string> tab_order() {
    tcl->call({"focus", app->file_entry});
    std::vector<std::string> order = {focused()};
    for (int i = 0; i < 20; ++i) {
      press(order.back(), "<Key-Tab>");  // as Tk names it in its virtual events
      if (focused() == order.front()) return order;
      order.push_back(focused());
    }
    return order;
  }
};

TEST_F(WindowKeysTest, TheSourceEntryHasTheFocusAtStartAndTabFollowsTheScreen) {
  EXPECT_EQ(focused(), app->file_entry);
  // Left to right, top to bottom; the results' button is disabled until a run wrote files.
  EXPECT_EQ(tab_order(), (std::vector<std::string>{app->file_entry, app->browse_file_btn, app->output_entry,
                                                   app->browse_dir_btn, app->pieces_box, app->name_pattern_entry,
                                                   app->name_fields_btn, app->split_btn, app->exit_btn}));
  // The list comes between the paths and the log; the results' button once files are written.
  answer_dialog("tk_getOpenFile", source().string());
  tcl->call({app->browse_file_btn, "invoke"});
  while (!app->track_list.lists(source().string())) tcl->handle_one_event();
  run_split(source().string(), out().string());
  tcl->call({"update"});
  EXPECT_EQ(tab_order(), (std::vector<std::string>{app->file_entry, app->browse_file_btn, app->output_entry,
                                                   app->browse_dir_btn, app->track_list.tree, app->track_list.find_entry,
                                                   app->track_list.all_btn, app->track_list.none_btn, app->pieces_box,
                                                   app->name_pattern_entry, app->name_fields_btn, app->open_folder_btn,
                                                   app->split_btn, app->exit_btn}));
}

TEST_F(WindowKeysTest, AltWithTheUnderlinedLetterPressesItsButton) {
  struct Case {
    const std::string& button;
    const char* letter;
  };
  for (const Case& c : {Case{app->browse_file_btn, "F"}, Case{app->browse_dir_btn, "D"},
                        Case{app->track_list.all_btn, "A"}, Case{app->track_list.none_btn, "U"},
                        Case{app->open_folder_btn, "O"}, Case{app->split_btn, "S"},
                        Case{app->exit_btn, "C"}}) {
    const std::string text = tcl->call({c.button, "cget", "-text"});
    EXPECT_EQ(tcl->call({"string", "index", text, tcl->call({c.button, "cget", "-underline"})}), c.letter) << text;
  }
  // From the list's entry or a button alike, with Caps Lock or without.
  press(app->output_entry, "<Alt-Key-f>");
  press(app->exit_btn, "<Alt-Key-D>");
  EXPECT_EQ(dialog_calls("tk_getOpenFile").size(), 1u);
  EXPECT_EQ(dialog_calls("tk_chooseDirectory").size(), 1u);
  press(app->file_entry, "<Alt-Key-n>");  // to the pattern of the files' names
  EXPECT_EQ(focused(), app->name_pattern_entry);
  press(app->file_entry, "<Alt-Key-o>");  // disabled before a run has written files
  EXPECT_TRUE(opened_folders.empty());

  tcl->set_var(app->file_path_var, source().string());
  tcl->set_var(app->output_dir_var, out().string());
  press(app->file_entry, "<Alt-Key-s>");
  EXPECT_TRUE(app->run_in_progress());
  wait_for_run();
  EXPECT_EQ(files_in(out()).size(), 3u);
  press(app->file_entry, "<Alt-Key-o>");
  EXPECT_EQ(opened_folders, std::vector<std::filesystem::path>{out()});
  EXPECT_TRUE(loop_ends_with_the_run("::test::press " + app->file_entry + " <Alt-Key-c>"));
}

TEST_F(WindowKeysTest, EscapeAsksARunToStopAndDoesNothingElse) {
  press(app->file_entry, "<Escape>");
  EXPECT_TRUE(boxes().empty());
  EXPECT_FALSE(app->run_in_progress());

  pause_run(true);
  start_run(source().string(), out().string());
  wait_until_paused();
  EXPECT_EQ(tcl->call({app->split_btn, "cget", "-text"}), "중지(S)");
  EXPECT_EQ(tcl->call({app->split_btn, "cget", "-underline"}), "3");
  press(app->split_btn, "<Escape>");
  EXPECT_EQ(tcl->call({app->split_btn, "instate", "disabled"}), "1");  // as after the stop button
  wait_for_run();
  EXPECT_EQ(log_texts().back(), "사용자가 작업을 중지했습니다.");
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].title, "중지됨");
}

}  // namespace
