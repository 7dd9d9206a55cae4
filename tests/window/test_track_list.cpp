// The list of the source's tracks: it appears once a source is chosen or typed, fills beside
// the event loop, and the run writes the rows chosen in it; a broken source's whole tracks
// are saved once the person says yes.
#include <functional>

#include "app_fixture.h"
#include "file_times.h"
#include "gpx_sources.h"
#include "platform/files.h"
#include "time_zone.h"
#include "whole_files.h"

namespace fs = std::filesystem;

namespace {

class TrackListTest : public AppTest {
 protected:
  void wait_for_list(const std::string& typed) {
    while (!app->track_list.lists(typed)) tcl->handle_one_event();
  }
  // The row at `position` as the tree shows it, scrolled into view.
  std::vector<std::string> row(int position) {
    const std::optional<std::string> item = app->track_list.item_showing(static_cast<std::size_t>(position - 1));
    if (!item) return {};
    return tcl->list_elements(tcl->call({app->track_list.tree, "item", *item, "-values"}));
  }
  void click_mark(int position, const std::string& modifier = "") { click_row(position, "chosen", modifier); }
  bool split_enabled() { return tcl->call({app->split_btn, "instate", "disabled"}) == "0"; }
  // Key events go to the window that has the X focus, which tests running side by side on
  // one display take from each other; so the binding of `event` is run as Tk runs it.
  void press(const std::string& widget, const std::string& event) {
    std::string binding = tcl->call({"bind", widget, event});
    ASSERT_FALSE(binding.empty()) << event;
    for (std::size_t at; (at = binding.find("%W")) != std::string::npos;) binding.replace(at, 2, widget);
    tcl->call({"uplevel", "#0", "catch {" + binding + "}"});  // a binding's break ends it
  }
  // Lists `source` as chosen in the file dialog.
  void choose_source(const std::string& source) {
    answer_dialog("tk_getOpenFile", source);
    tcl->call({app->browse_file_btn, "invoke"});
    wait_for_list(source);
    tcl->call({"update"});  // shown, where rows can be clicked
  }
  std::string rows_shown() { return rows_in_view(); }
  // A source of `count` tracks named T1, T2, ... in the test's folder.
  std::string numbered_tracks(int count) {
    std::string tracks;
    for (int i = 1; i <= count; ++i) tracks += "<trk><name>T" + std::to_string(i) + "</name></trk>";
    const std::string source = (temp / ("numbered_" + std::to_string(count) + ".gpx")).u8string();
    write_file(source, gpx(tracks));
    return source;
  }
  // The rows without the mark, among all (those the find hides too); the rows in view show
  // their choice.
  std::string unchosen() {
    const std::vector<bool> chosen = app->track_list.chosen(tcl->get_var(app->file_path_var));
    for (const std::string& item : tcl->list_elements(tcl->call({app->track_list.tree, "children", ""}))) {
      const std::size_t row = std::stoul(tcl->call({app->track_list.tree, "set", item, "position"})) - 1;
      EXPECT_EQ(tcl->call({app->track_list.tree, "set", item, "chosen"}), chosen[row] ? "\u2714" : "") << row + 1;
    }
    std::string rows;
    for (std::size_t i = 0; i < chosen.size(); ++i) {
      if (!chosen[i]) rows += (rows.empty() ? "" : " ") + std::to_string(i + 1);
    }
    return rows;
  }
  static std::string positions(const std::vector<std::size_t>& rows) {
    std::string text;
    for (std::size_t row : rows) text += (text.empty() ? "" : " ") + std::to_string(row + 1);
    return text;
  }
  // The positions of the rows that the tree highlights, and that it underlines.
  std::string highlighted() { return positions_of(tcl->call({app->track_list.tree, "selection"})); }
  std::string underlined() { return positions_of(tcl->call({app->track_list.tree, "tag", "has", "focused"})); }
  std::string positions_of(const std::string& items) {
    std::string text;
    for (const std::string& item : tcl->list_elements(items)) {
      text += (text.empty() ? "" : " ") + tcl->call({app->track_list.tree, "set", item, "position"});
    }
    return text;
  }
  // Lists `sources` side by side, as several dropped or chosen, and waits for all of them.
  // The focus away from the source's entry, which lists its own text once it loses it.
  void leave_source_entry() {
    tcl->call({"update"});
    tcl->call({"focus", "-force", app->output_entry});
    tcl->call({"update"});
  }
  void list_sources(const std::vector<std::string>& sources) {
    leave_source_entry();
    app->track_list.list(sources, true);
    auto done = [&] {
      return std::none_of(sources.begin(), sources.end(), [&](const std::string& s) { return app->track_list.being_made(s); });
    };
    while (!done()) tcl->handle_one_event();
    tcl->call({"update"});
  }
  // A source named `name` in the test's folder, of tracks named as `tracks` says.
  std::string source_of(const std::string& name, const std::vector<std::string>& tracks) {
    std::string content;
    for (const std::string& track : tracks) content += "<trk><name>" + track + "</name></trk>";
    const std::string source = (temp / name).u8string();
    write_file(source, gpx(content));
    return source;
  }
  // Every row the find keeps, scrolled into view in turn, as the person reads it: a heading
  // as "# " and its text, a track as its mark, position and name; a heading's mark before it.
  std::vector<std::string> rows_read() {
    const std::string& tree = app->track_list.tree;
    std::vector<std::string> rows;
    for (const std::size_t row : std::vector<std::size_t>(app->track_list.rows_shown())) {
      const std::string item = *app->track_list.item_showing(row);
      const std::vector<std::string> values = tcl->list_elements(tcl->call({tree, "item", item, "-values"}));
      const std::vector<std::string> tags = tcl->list_elements(tcl->call({tree, "item", item, "-tags"}));
      const bool heading = std::find(tags.begin(), tags.end(), "heading") != tags.end();
      rows.push_back(heading ? values[0] + "# " + values[2] + " | " + values[3]
                             : values[0] + " " + values[1] + " " + values[2]);
    }
    return rows;
  }
  // A click on the heading of `column`, where the person sees it.
  void click_heading(const std::string& column) {
    const std::string& tree = app->track_list.tree;
    int x = 0;
    for (const std::string& c : tcl->list_elements(tcl->call({tree, "cget", "-columns"}))) {
      const int width = std::stoi(tcl->call({tree, "column", c, "-width"}));
      if (c == column) break;
      x += width;
    }
    x += 10;
    const std::string y = "5";
    ASSERT_EQ(tcl->call({tree, "identify", "region", std::to_string(x), y}), "heading");
    tcl->call({"event", "generate", tree, "<ButtonPress-1>", "-x", std::to_string(x), "-y", y});
    tcl->call({"event", "generate", tree, "<ButtonRelease-1>", "-x", std::to_string(x), "-y", y});
    tcl->call({"update"});  // the heading's command runs at the loop's next turn
  }
};

}  // namespace

TEST_F(TrackListTest, ListsTheChosenSourceAndTheRunWritesTheChosenRows) {
  const TimeZone zone("KST-9");
  const std::string source = (temp / "season.gpx").u8string();
  write_file(source, gpx("<trk><name>북한산 산행</name><trkseg><trkpt lat='37.5' lon='127'><time>2024-05-02T22:30:00Z</time>"
                         "</trkpt><trkpt lat='37.51' lon='127'/></trkseg></trk><trk><trkseg/></trk>"
                         "<trk><name>B</name></trk><trk><name>C</name></trk>"));
  answer_dialog("tk_getOpenFile", source);
  tcl->call({app->browse_file_btn, "invoke"});
  wait_for_list(source);
  EXPECT_NE(tcl->call({"grid", "info", app->track_list_frame}), "");
  EXPECT_EQ(tcl->call({"grid", "rowconfigure", app->main_frame, "4", "-weight"}), "1");  // it shares the room
  EXPECT_EQ(rows_in_view(), "1 2 3 4");
  EXPECT_EQ(row(1), (std::vector<std::string>{"✔", "1", "북한산 산행", "2024-05-03 07:30", "2", "1.11"}));
  EXPECT_EQ(row(2), (std::vector<std::string>{"✔", "2", "track_2", "", "0", "0.00"}));
  EXPECT_EQ(tcl->call({app->track_list.status_label, "cget", "-text"}), "선택한 트랙: 4 / 4");
  // A row holds a line of text, whatever the scaling.
  EXPECT_GT(std::stoi(tcl->call({"ttk::style", "lookup", "Treeview", "-rowheight"})),
            std::stoi(tcl->call({"font", "metrics", "TkDefaultFont", "-linespace"})));

  // A click on the mark unchooses a row and chooses it again; Space does the same for the
  // focused row.
  click_mark(2);
  EXPECT_EQ(row(2)[0], "");
  click_mark(2);
  EXPECT_EQ(row(2)[0], "✔");
  click_mark(3);
  tcl->call({"focus", "-force", app->track_list.tree});
  click_row(4, "name");
  tcl->call({"event", "generate", app->track_list.tree, "<KeyPress-space>"});
  EXPECT_EQ(row(4)[0], "");
  EXPECT_EQ(tcl->call({app->track_list.status_label, "cget", "-text"}), "선택한 트랙: 2 / 4");

  // None chosen: nothing to split. All chosen again, then the two of before.
  tcl->call({app->track_list.none_btn, "invoke"});
  EXPECT_FALSE(split_enabled());
  tcl->call({app->track_list.all_btn, "invoke"});
  EXPECT_TRUE(split_enabled());
  click_mark(3);
  click_mark(4);

  tcl->set_var(app->output_dir_var, (temp / "out").u8string());
  tcl->set_var(app->name_pattern_var, "{date} {name}");
  tcl->call({app->split_btn, "invoke"});
  wait_for_run();
  EXPECT_EQ(files_logged_written(), (std::vector<std::string>{"2024-05-03 북한산 산행.gpx", "track_2.gpx"}));
  EXPECT_EQ(log_texts().back(), "작업 완료! (성공: 2 / 전체: 2)");
}

TEST_F(TrackListTest, ARowUnchosenAmongManyIsLeftOutAndASourceChosenAgainIsListedAgain) {
  // More rows than the tree shows: a row unchosen is left out of the split.
  const std::string source = numbered_tracks(1200);
  answer_dialog("tk_getOpenFile", source);
  tcl->call({app->browse_file_btn, "invoke"});
  while (rows_in_view().empty()) tcl->handle_one_event();
  click_mark(1);
  tcl->set_var(app->output_dir_var, (temp / "out").u8string());
  tcl->call({app->split_btn, "invoke"});
  wait_for_run();
  EXPECT_EQ(log_texts().back(), "작업 완료! (성공: 1199 / 전체: 1199)");
  EXPECT_FALSE(fs::exists(temp / "out" / "T1.gpx"));

  // The same file chosen again after it changed is listed again.
  write_file(source, gpx("<trk><name>A</name></trk><trk><name>B</name></trk><trk><name>C</name></trk>"));
  tcl->call({app->browse_file_btn, "invoke"});
  wait_for_list(source);
  EXPECT_EQ(rows_in_view(), "1 2 3");
  tcl->set_var(app->output_dir_var, (temp / "again").u8string());
  tcl->call({app->split_btn, "invoke"});
  wait_for_run();
  EXPECT_EQ(files_logged_written(), (std::vector<std::string>{"A.gpx", "B.gpx", "C.gpx"}));
}

TEST_F(TrackListTest, NothingChosenHoldsTheSplitButtonOnlyForTheListedSource) {
  const std::string empty = (temp / "empty.gpx").u8string(), two = (temp / "two.gpx").u8string();
  write_file(empty, gpx("<rte/>"));
  write_file(two, gpx("<trk><name>A</name></trk><trk><name>B</name></trk>"));
  // A source without tracks: the list says why there is nothing to split, and nothing starts.
  answer_dialog("tk_getOpenFile", empty);
  tcl->call({app->browse_file_btn, "invoke"});
  wait_for_list(empty);
  EXPECT_FALSE(split_enabled());
  EXPECT_EQ(tcl->call({app->track_list.reason_label, "cget", "-text"}), "트랙이 없어 분리할 수 없습니다.");
  // Nothing to count or choose.
  EXPECT_EQ(tcl->call({app->track_list.status_label, "cget", "-text"}), "");
  for (const std::string& button : {app->track_list.all_btn, app->track_list.none_btn}) {
    EXPECT_EQ(tcl->call({button, "instate", "disabled"}), "1") << button;
  }
  tcl->call({"::quillmere::start_split"});  // as Return in an entry
  EXPECT_FALSE(app->run_in_progress());
  EXPECT_TRUE(boxes().empty());

  answer_dialog("tk_getOpenFile", two);
  tcl->call({app->browse_file_btn, "invoke"});
  wait_for_list(two);
  tcl->call({app->track_list.none_btn, "invoke"});
  EXPECT_FALSE(split_enabled());
  tcl->set_var(app->file_path_var, empty);  // another source typed: its own list decides
  EXPECT_TRUE(split_enabled());
}

TEST_F(TrackListTest, ATypedSourceIsListedWhenItsEntryLosesTheFocus) {
  const std::string source = (temp / "typed.gpx").u8string();
  write_file(source, gpx("<trk><name>A</name></trk><trk><name>B</name></trk>"));
  tcl->call({"update"});  // the window shown, where the focus can go
  tcl->call({"focus", "-force", app->file_entry});
  tcl->set_var(app->file_path_var, "  " + source + " ");  // as pasted
  tcl->call({"focus", "-force", app->output_entry});
  wait_for_list("  " + source + " ");
  EXPECT_EQ(rows_in_view(), "1 2");
  // A text that names no file has no list.
  tcl->call({"focus", "-force", app->file_entry});
  tcl->set_var(app->file_path_var, (temp / "missing.gpx").u8string());
  tcl->call({"focus", "-force", app->output_entry});
  while (tcl->call({"grid", "info", app->track_list_frame}) != "") tcl->handle_one_event();
  EXPECT_EQ(rows_in_view(), "");
}

TEST_F(TrackListTest, ASourceSplitWhileItIsBeingListedIsListedFromTheRunsOwnRead) {
  const std::string source = (temp / "at_once.gpx").u8string();
  write_file(source, gpx("<trk><name>A</name><trkseg><trkpt lat='37.5' lon='127'/><trkpt lat='37.6' lon='127'/>"
                         "</trkseg></trk><trk><name>B</name></trk>"));
  // Typed, the focus leaving the entry, and the split pressed at once: the run reads the
  // source, and the list is made from what it read, as soon as the run ends.
  tcl->set_var(app->file_path_var, source);
  tcl->call({"::quillmere::list_tracks"});
  tcl->set_var(app->output_dir_var, (temp / "out").u8string());
  tcl->call({app->split_btn, "invoke"});
  wait_for_run();
  EXPECT_TRUE(app->track_list.lists(source));
  EXPECT_EQ(files_logged_written(), (std::vector<std::string>{"A.gpx", "B.gpx"}));
  while (rows_in_view() != "1 2") tcl->handle_one_event();
  EXPECT_EQ(row(1), (std::vector<std::string>{"\u2714", "1", "A", "", "2", "11.12"}));
}

// Another version of the listed file, of its size and times (a sync tool, a copy that keeps
// times): the split writes nothing, says why, and lists the file anew.
TEST_F(TrackListTest, ASourceThatIsNoLongerTheFileListedIsListedAgainInsteadOfSplit) {
  auto version = [](char letter) {
    std::string tracks;
    for (int i = 0; i < 3; ++i) tracks += "<trk><name>" + std::string(1, letter) + std::to_string(i) + "</name></trk>";
    return gpx(tracks);
  };
  const fs::path source = temp / "listed.gpx", other = temp / "other.gpx", out = temp / "out";
  struct Case {
    const char* change;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"another file renamed over it",
       [&] {
         write_file(other, version('M'));
         FileTimes(source).put_on(other);
         fs::rename(other, source);
       }},
      {"rewritten in place", [&] { rewrite_keeping_times(source, version('M')); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    tcl->eval("set ::test::calls [dict create]");
    write_file(source, version('L'));
    answer_dialog("tk_getOpenFile", source.u8string());
    tcl->call({app->browse_file_btn, "invoke"});
    wait_for_list(source.u8string());
    ASSERT_EQ(row(1)[2], "L0");
    c.make();
    ASSERT_EQ(read_file(source).size(), version('L').size());
    tcl->set_var(app->output_dir_var, out.u8string());
    tcl->call({app->split_btn, "invoke"});
    wait_for_run();
    EXPECT_TRUE(files_in(out).empty());
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].message,
              "원본 파일이 트랙 목록을 읽은 뒤에 바뀌어 분리하지 않았습니다.\n바뀐 파일의 트랙 목록을 다시 읽습니다. "
              "목록을 확인한 뒤 다시 실행해주세요.");
    EXPECT_EQ(log_texts().back(), "원본 파일이 트랙 목록을 읽은 뒤에 바뀌어 분리하지 않았습니다.");
    wait_for_list(source.u8string());
    EXPECT_EQ(rows_in_view(), "1 2 3");
    EXPECT_EQ(row(1)[2], "M0");
    // The new list is of the file as it is now: it splits.
    tcl->call({app->split_btn, "invoke"});
    wait_for_run();
    EXPECT_EQ(files_in(out), (std::vector<std::string>{"M0.gpx", "M1.gpx", "M2.gpx"}));
    fs::remove_all(out);
  }
}

TEST_F(TrackListTest, TheWholeTracksOfABrokenSourceAreSavedWhenThePersonSaysYes) {
  const std::string content = gpx("<trk><name>A</name></trk>\n<trk><name>B</name></trk>\n<trk><name>C</nam");
  write_file(temp / "broken.gpx", content.substr(0, content.size() - 6));
  answer_dialog("tk_messageBox", "yes");
  run_split((temp / "broken.gpx").u8string(), (temp / "out").u8string());
  const std::vector<MessageBox> shown = boxes();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].title, "경고");
  EXPECT_EQ(shown[0].message,
            "GPX 파일이 4번째 줄 13번째 글자에서 손상되었습니다.\n그 앞의 온전한 트랙 2개를 저장할까요?\n"
            "파일이 중간에 끝납니다: 4번째 줄 13번째 글자 (unclosed token)");
  EXPECT_EQ(dialog_calls("tk_messageBox")[0].back(), "no");  // no is the default
  EXPECT_EQ(shown[1].title, "완료");
  EXPECT_EQ(files_logged_written(), (std::vector<std::string>{"A.gpx", "B.gpx"}));
  EXPECT_NE(std::find(log_texts().begin(), log_texts().end(),
                      "파일이 4번째 줄 13번째 글자에서 손상되어, 그 앞의 온전한 트랙 2개만 분리합니다."),
            log_texts().end());
  EXPECT_EQ(read_file(temp / "out" / "B.gpx"),
            "<?xml version='1.0' encoding='utf-8'?>" + std::string(platform::native_line_break) +
                "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\"><trk><name>B</name></trk></gpx>");
}

TEST_F(TrackListTest, ClosingTheWindowWhileItAsksToSaveTheWholeTracksSavesNothing) {
  const std::string content = gpx("<trk><name>A</name></trk>\n<trk><name>B</name></trk>\n<trk><name>C</nam");
  write_file(temp / "broken.gpx", content.substr(0, content.size() - 6));
  // The close box is pressed while the question is open; then the question is answered yes.
  tcl->eval(R"tcl(proc tk_messageBox {args} {
    ::test::record tk_messageBox $args
    if {[lsearch -exact $args yesno] < 0} { return ok }
    {*}[wm protocol . WM_DELETE_WINDOW]
    return yes
  })tcl");
  tcl->set_var(app->file_path_var, (temp / "broken.gpx").u8string());
  tcl->set_var(app->output_dir_var, (temp / "out").u8string());
  EXPECT_TRUE(loop_ends_with_the_run(app->split_btn + " invoke"));
  EXPECT_FALSE(app->run_in_progress());
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].title, "경고");
  EXPECT_EQ(files_in(temp / "out"), std::vector<std::string>{});
}

TEST_F(TrackListTest, TheKeysAndClicksMoveTheFocusSelectAndChoose) {
  choose_source(numbered_tracks(40));
  const std::string& tree = app->track_list.tree;
  std::string all = "1";
  for (int i = 2; i <= 40; ++i) all += " " + std::to_string(i);
  struct Step {
    const char* what;
    std::function<void()> act;
    std::string focus, selection, unchosen;
  };
  const Step steps[] = {
      {"the list takes the keyboard", [&] { press(tree, "<FocusIn>"); }, "1", "", ""},
      {"Down", [&] { press(tree, "<Key-Down>"); }, "2", "2", ""},
      {"Shift+Down", [&] { press(tree, "<Shift-Key-Down>"); }, "3", "2 3", ""},
      {"Shift+Down again", [&] { press(tree, "<Shift-Key-Down>"); }, "4", "2 3 4", ""},
      {"Shift+Up", [&] { press(tree, "<Shift-Key-Up>"); }, "3", "2 3", ""},
      {"Space: the rows selected", [&] { press(tree, "<space>"); }, "3", "2 3", "2 3"},
      {"Up", [&] { press(tree, "<Key-Up>"); }, "2", "2", "2 3"},
      {"Space again", [&] { press(tree, "<space>"); }, "2", "2", "3"},
      {"End", [&] { press(tree, "<Key-End>"); }, "40", "40", "3"},
      {"Down at the end", [&] { press(tree, "<Key-Down>"); }, "40", "40", "3"},
      {"Home", [&] { press(tree, "<Key-Home>"); }, "1", "1", "3"},
      {"Page down: the last row seen whole, Page up: back",
       [&] {
         const int whole = rows_whole_in_view();
         ASSERT_GT(whole, 2);
         press(tree, "<Key-Next>");
         ASSERT_EQ(underlined(), std::to_string(whole));
         press(tree, "<Key-Prior>");
       },
       "1", "1", "3"},
      {"a click on a name selects, the choice stays", [&] { click_row(5, "name"); }, "5", "5", "3"},
      {"Shift+click: a range", [&] { click_row(8, "start", "Shift-"); }, "8", "5 6 7 8", "3"},
      {"Ctrl+click adds", [&] { click_row(2, "points", "Control-"); }, "2", "2 5 6 7 8", "3"},
      {"Ctrl+click again takes away", [&] { click_row(6, "name", "Control-"); }, "6", "2 5 7 8", "3"},
      {"a click on the mark chooses, the selection stays", [&] { click_mark(3); }, "3", "2 5 7 8", ""},
      {"Space: all selected chosen already, so unchosen", [&] { press(tree, "<space>"); }, "3", "2 5 7 8",
       "2 5 7 8"},
      {"Return on 모두 해제", [&] { press(app->track_list.none_btn, "<Return>"); }, "3", "2 5 7 8", all},
      {"Return on 모두 선택", [&] { press(app->track_list.all_btn, "<Return>"); }, "3", "2 5 7 8", ""},
      {"Ctrl+A", [&] { press(tree, "<Control-a>"); }, "3", all, ""},
      {"Space on all", [&] { press(tree, "<space>"); }, "3", all, all},
      {"Home", [&] { press(tree, "<Key-Home>"); }, "1", "1", all},
      {"Space on the first", [&] { press(tree, "<space>"); }, "1", "1", all.substr(2)},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    const std::optional<std::size_t> focused = app->track_list.focused_row();
    EXPECT_EQ(focused ? std::to_string(*focused + 1) : "", step.focus);
    const std::vector<std::size_t> selected = app->track_list.rows_selected();
    EXPECT_EQ(positions(selected), step.selection);
    // The tree highlights the rows selected that are in view.
    std::string selected_in_view;
    for (const std::string& position : tcl->list_elements(rows_in_view())) {
      if (std::find(selected.begin(), selected.end(), std::stoul(position) - 1) != selected.end()) {
        selected_in_view += (selected_in_view.empty() ? "" : " ") + position;
      }
    }
    EXPECT_EQ(highlighted(), selected_in_view);
    // The focused row is underlined while the list has the keyboard, and only that one.
    EXPECT_EQ(underlined(), step.focus);
    EXPECT_EQ(unchosen(), step.unchosen);
  }
  press(tree, "<FocusOut>");
  EXPECT_EQ(underlined(), "");
}

TEST_F(TrackListTest, AClickOnAHeadingSortsByItsColumnAndAgainReversedWhileTheSplitKeepsTheSourcesOrder) {
  const TimeZone zone("KST-9");
  auto point = [](const char* lat) { return std::string("<trkpt lat='") + lat + "' lon='127'/>"; };
  const std::string source = (temp / "sorted.gpx").u8string();
  write_file(source, gpx("<trk><name>Bravo</name><trkseg><trkpt lat='37.5' lon='127'><time>2024-06-01T01:00:00Z</time>"
                         "</trkpt>" + point("37.51") + "</trkseg></trk>"
                         "<trk><name>alpha</name><trkseg>" + point("37.5") + point("37.51") + point("37.52") +
                         "</trkseg></trk>"
                         "<trk><name>Charlie</name><trkseg><trkpt lat='37.5' lon='127'><time>2024-05-01T01:00:00Z</time>"
                         "</trkpt>" + point("37.6") + "</trkseg></trk>"
                         "<trk><trkseg><trkpt lat='37.5' lon='127'><time>2024-05-20T01:00:00Z</time></trkpt></trkseg></trk>"));
  choose_source(source);
  const std::string& tree = app->track_list.tree;
  struct Case {
    const char* column;
    const char* ascending;
    const char* descending;
  };
  // Rows of equal value keep the source's order either way; a row without a start comes first.
  const Case cases[] = {{"name", "2 1 3 4", "4 3 1 2"},       // letters of any case together
                        {"start", "2 3 4 1", "1 4 3 2"},      // by date
                        {"points", "4 1 3 2", "2 1 3 4"},     // t1 and t3 tie
                        {"length", "4 1 2 3", "3 2 1 4"},     // 0.00, 1.11, 2.22, 11.12: by number, not by text
                        {"position", "1 2 3 4", "4 3 2 1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    for (const bool descending : {false, true}) {
      click_heading(c.column);
      EXPECT_EQ(rows_shown(), descending ? c.descending : c.ascending);
      for (const std::string& column : tcl->list_elements(tcl->call({tree, "cget", "-columns"}))) {
        const std::string heading = tcl->call({tree, "heading", column, "-text"});
        const bool marked = heading.find("\u25B2") != std::string::npos || heading.find("\u25BC") != std::string::npos;
        EXPECT_EQ(marked, column == c.column) << column;
        if (column == c.column) {
          EXPECT_NE(heading.find(descending ? "\u25BC" : "\u25B2"), std::string::npos);
        }
      }
    }
  }
  // Sorted, the rows keep their positions, and the split writes the chosen in the source's order.
  EXPECT_EQ(row(4)[1], "4");
  click_mark(4);
  click_mark(2);
  tcl->set_var(app->output_dir_var, (temp / "out").u8string());
  tcl->call({app->split_btn, "invoke"});
  wait_for_run();
  EXPECT_EQ(files_logged_written(), (std::vector<std::string>{"Bravo.gpx", "Charlie.gpx"}));
  // The source listed again starts in its own order.
  choose_source(source);
  EXPECT_EQ(rows_shown(), "1 2 3 4");
  EXPECT_EQ(tcl->call({tree, "heading", "position", "-text"}), "번호");
}

TEST_F(TrackListTest, TheFindKeepsTheRowsWhoseNameOrStartHoldsItsTextAndChoosingAllActsOnThose) {
  const TimeZone zone("KST-9");
  auto track = [](const char* name, const char* time) {
    return std::string("<trk><name>") + name + "</name><trkseg><trkpt lat='37.5' lon='127'>" +
           (*time ? std::string("<time>") + time + "</time>" : "") + "</trkpt></trkseg></trk>";
  };
  const std::string source = (temp / "found.gpx").u8string();
  write_file(source, gpx(track("북한산 산행", "2024-05-03T01:00:00Z") + track("Morning Ride", "2024-06-10T01:00:00Z") +
                         track("관악산 산행", "2024-06-15T01:00:00Z") + track("Evening Ride", "") +
                         track("남산 산책", "2024-07-01T01:00:00Z")));
  choose_source(source);
  const std::string& find = app->track_list.find_entry;
  auto type = [&](const std::string& text) {  // in place of what the entry held, as a paste over it
    tcl->call({find, "delete", "0", "end"});
    tcl->call({find, "insert", "end", text});
  };
  type("산행");
  EXPECT_EQ(rows_shown(), "1 3");
  press(app->track_list.none_btn, "<Return>");
  EXPECT_EQ(unchosen(), "1 3");
  EXPECT_EQ(tcl->call({app->track_list.status_label, "cget", "-text"}), "선택한 트랙: 3 / 5");
  type("");
  EXPECT_EQ(rows_shown(), "1 2 3 4 5");
  EXPECT_EQ(unchosen(), "1 3");  // the hidden rows kept their choice

  type("RIDE");  // any case
  EXPECT_EQ(rows_shown(), "2 4");
  press(app->track_list.tree, "<Control-a>");
  EXPECT_EQ(highlighted(), "2 4");
  type("2024-06");  // by the start shown
  EXPECT_EQ(rows_shown(), "2 3");
  tcl->call({app->track_list.all_btn, "invoke"});
  EXPECT_EQ(unchosen(), "1");
  type("없는 트랙");
  EXPECT_EQ(rows_shown(), "");
  type("");
  EXPECT_EQ(rows_shown(), "1 2 3 4 5");
  tcl->set_var(app->output_dir_var, (temp / "out").u8string());
  tcl->call({app->split_btn, "invoke"});
  wait_for_run();
  EXPECT_EQ(files_logged_written(),
            (std::vector<std::string>{"Morning Ride.gpx", "관악산 산행.gpx", "Evening Ride.gpx", "남산 산책.gpx"}));

  // The source listed again starts with every row shown.
  type("Ride");
  choose_source(source);
  EXPECT_EQ(tcl->call({find, "get"}), "");
  EXPECT_EQ(rows_shown(), "1 2 3 4 5");
}

TEST_F(TrackListTest, TheTreeHoldsOnlyTheRowsInViewAndTheWheelTheScrollBarAndTheKeysScrollThroughAll) {
  choose_source(numbered_tracks(300));
  const std::string& tree = app->track_list.tree;
  const int whole = rows_whole_in_view();
  ASSERT_GE(whole, 5);
  auto first_in_view = [&] { return std::stoi(tcl->list_elements(rows_in_view()).front()); };
  auto expect_view_from = [&](int first) {
    const std::vector<std::string> shown = tcl->list_elements(rows_in_view());
    // The rows seen whole, and the one seen in part below them.
    EXPECT_EQ(shown.size(), static_cast<std::size_t>(whole + 1));
    EXPECT_EQ(shown.front(), std::to_string(first));
    EXPECT_EQ(shown.back(), std::to_string(first + whole));
    const std::vector<std::string> bar = tcl->list_elements(tcl->call({app->track_list.scroll, "get"}));
    EXPECT_NEAR(std::stod(bar[0]), (first - 1) / 300.0, 1e-9);
    EXPECT_NEAR(std::stod(bar[1]), (first - 1 + whole) / 300.0, 1e-9);
  };
  expect_view_from(1);

  // A turn of the wheel down, over the rows (X gives the wheel as button 5).
  const std::string x = "40", y = std::to_string(std::stoi(tcl->list_elements(tcl->call({tree, "bbox", "v1"}))[1]) + 2);
  tcl->call({"event", "generate", tree, "<ButtonPress-5>", "-x", x, "-y", y});
  tcl->call({"event", "generate", tree, "<ButtonRelease-5>", "-x", x, "-y", y});
  expect_view_from(4);

  // A press on the scroll bar's trough below its slider: a page on, one row kept in sight.
  const std::string& bar = app->track_list.scroll;
  tcl->call({"update", "idletasks"});
  int trough = std::stoi(tcl->call({"winfo", "height", bar})) - 1;
  while (trough > 0 && tcl->call({bar, "identify", "5", std::to_string(trough)}).find("trough") == std::string::npos) --trough;
  ASSERT_GT(trough, 0);
  tcl->call({"event", "generate", bar, "<ButtonPress-1>", "-x", "5", "-y", std::to_string(trough)});
  tcl->call({"event", "generate", bar, "<ButtonRelease-1>", "-x", "5", "-y", std::to_string(trough)});
  expect_view_from(4 + whole - 1);

  // The list takes the keyboard where it was scrolled to: the first row in view has the
  // focus. End: the last row, whole at the bottom.
  press(tree, "<FocusIn>");
  EXPECT_EQ(underlined(), std::to_string(4 + whole - 1));
  expect_view_from(4 + whole - 1);
  press(tree, "<Key-End>");
  EXPECT_EQ(first_in_view() + whole - 1, 300);
  EXPECT_EQ(underlined(), "300");
  EXPECT_EQ(row(300)[2], "T300");
}

TEST_F(TrackListTest, SeveralSourcesStandUnderTheirHeadingsInTheirOrderAndAHeadingsMarkChoosesItsSource) {
  const std::string a = source_of("a.gpx", {"A1", "A2"}), b = source_of("b.gpx", {"B1", "B2", "B3"}),
                    empty = source_of("empty.gpx", {}), missing = (temp / "missing.gpx").u8string();
  const std::string broken_content = gpx("<trk><name>C1</name></trk>\n<trk><name>C2</name></trk>\n<trk><name>C3</nam");
  const std::string broken = (temp / "broken.gpx").u8string();
  write_file(broken, broken_content.substr(0, broken_content.size() - 6));
  list_sources({a, missing, b, empty, broken});
  const std::vector<std::string> read = rows_read();
  ASSERT_EQ(read.size(), 12u);
  EXPECT_EQ(read, (std::vector<std::string>{"✔# a.gpx | 트랙 2개", "✔ 1 A1", "✔ 2 A2", "# missing.gpx | 열 수 없음",
                                           "✔# b.gpx | 트랙 3개", "✔ 1 B1", "✔ 2 B2", "✔ 3 B3", "# empty.gpx | 트랙 없음",
                                           "✔# broken.gpx | 온전한 트랙 2개", "✔ 1 C1", "✔ 2 C2"}));
  // The heading of a source with tracks adds up their points and kilometres.
  const std::vector<std::string> a_heading =
      tcl->list_elements(tcl->call({app->track_list.tree, "item", *app->track_list.item_showing(0), "-values"}));
  const std::vector<std::string> a1 =
      tcl->list_elements(tcl->call({app->track_list.tree, "item", *app->track_list.item_showing(1), "-values"}));
  EXPECT_EQ(a_heading[4], std::to_string(2 * std::stoi(a1[4])));
  EXPECT_TRUE(app->track_list.offers_salvage(broken));
  EXPECT_TRUE(app->track_list.cannot_split(empty));
  EXPECT_FALSE(app->track_list.lists(missing));
  // Why those that cannot be split cannot, beneath the rows, a line each; the queue asks
  // about the whole tracks of a broken one at its turn.
  const std::vector<std::string> reasons =
      tcl->list_elements(tcl->call({"split", tcl->call({app->track_list.reason_label, "cget", "-text"}), "\n"}));
  ASSERT_EQ(reasons.size(), 3u);
  EXPECT_EQ(reasons[0], "missing.gpx: 파일을 열 수 없습니다.");
  EXPECT_EQ(reasons[1], "empty.gpx: 트랙이 없어 분리할 수 없습니다.");
  EXPECT_EQ(reasons[2].rfind("broken.gpx: 트랙 목록을 읽을 수 없습니다: ", 0), 0u) << reasons[2];
  EXPECT_NE(reasons[2].find(" 그 앞의 온전한 트랙 2개는 저장할 수 있습니다."), std::string::npos) << reasons[2];
  EXPECT_EQ(tcl->call({"grid", "info", app->track_list.salvage_btn}), "");
  const std::string& status = app->track_list.status_label;
  EXPECT_EQ(tcl->call({status, "cget", "-text"}), "선택한 트랙: 7 / 7");

  // b's heading is the fifth row: its mark unchooses b's tracks only, and chooses them again.
  click_mark(5);
  EXPECT_EQ(app->track_list.chosen(b), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(app->track_list.chosen(a), (std::vector<bool>{true, true}));
  EXPECT_TRUE(app->track_list.none_chosen(b));
  EXPECT_EQ(rows_read()[4], "# b.gpx | 트랙 3개");
  EXPECT_EQ(tcl->call({status, "cget", "-text"}), "선택한 트랙: 4 / 7");
  click_mark(5);
  EXPECT_TRUE(app->track_list.all_chosen(b));

  // A track unchosen: its heading shows some chosen. Space on the heading chooses all of
  // them, and again none.
  click_mark(3);
  EXPECT_EQ(rows_read()[0], "\u2013# a.gpx | 트랙 2개");
  click_row(1, "name");
  EXPECT_EQ(app->track_list.focused_row(), std::optional<std::size_t>(0));
  press(app->track_list.tree, "<space>");
  EXPECT_EQ(app->track_list.chosen(a), (std::vector<bool>{true, true}));
  press(app->track_list.tree, "<space>");
  EXPECT_EQ(app->track_list.chosen(a), (std::vector<bool>{false, false}));
  EXPECT_EQ(app->track_list.chosen(b), (std::vector<bool>{true, true, true}));
  // 모두 선택 chooses every track shown, of every source.
  tcl->call({app->track_list.all_btn, "invoke"});
  EXPECT_EQ(tcl->call({status, "cget", "-text"}), "선택한 트랙: 7 / 7");
  EXPECT_EQ(rows_read()[0], "✔# a.gpx | 트랙 2개");

  // One source listed anew keeps the others' rows and choice.
  click_mark(6);
  write_file(a, gpx("<trk><name>N1</name></trk><trk><name>N2</name></trk><trk><name>N3</name></trk>"));
  app->track_list.list_again(a);
  while (!app->track_list.lists(a)) tcl->handle_one_event();
  const std::vector<std::string> again = rows_read();
  EXPECT_EQ(std::vector<std::string>(again.begin(), again.begin() + 9),
            (std::vector<std::string>{"✔# a.gpx | 트랙 3개", "✔ 1 N1", "✔ 2 N2", "✔ 3 N3", read[3],
                                      "\u2013# b.gpx | 트랙 3개", " 1 B1", "✔ 2 B2", "✔ 3 B3"}));
}

TEST_F(TrackListTest, SeveralSourcesAreSortedEachUnderItsHeadingAndTheFindKeepsTheHeadingsOfWhatItFinds) {
  const std::string a = source_of("a.gpx", {"Bravo", "alpha"}), b = source_of("b.gpx", {"delta", "Charlie", "echo"});
  list_sources({a, b});
  click_heading("name");
  EXPECT_EQ(rows_read(), (std::vector<std::string>{"✔# a.gpx | 트랙 2개", "✔ 2 alpha", "✔ 1 Bravo", "✔# b.gpx | 트랙 3개",
                                                   "✔ 2 Charlie", "✔ 1 delta", "✔ 3 echo"}));
  click_heading("name");
  EXPECT_EQ(rows_read(), (std::vector<std::string>{"✔# a.gpx | 트랙 2개", "✔ 1 Bravo", "✔ 2 alpha", "✔# b.gpx | 트랙 3개",
                                                   "✔ 3 echo", "✔ 1 delta", "✔ 2 Charlie"}));
  const std::string& find = app->track_list.find_entry;
  tcl->call({find, "insert", "end", "ch"});  // Charlie and echo: a's heading goes with its tracks
  EXPECT_EQ(rows_read(), (std::vector<std::string>{"✔# b.gpx | 트랙 3개", "✔ 3 echo", "✔ 2 Charlie"}));
  // 모두 해제 unchooses what the find shows; the heading tells of its source's others.
  tcl->call({app->track_list.none_btn, "invoke"});
  EXPECT_EQ(app->track_list.chosen(b), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(app->track_list.chosen(a), (std::vector<bool>{true, true}));
  EXPECT_EQ(rows_read()[0], "\u2013# b.gpx | 트랙 3개");
  // The keys go over headings and tracks alike; a heading has no picture.
  press(app->track_list.tree, "<FocusIn>");
  press(app->track_list.tree, "<Key-End>");
  EXPECT_EQ(app->track_list.focused_row(), std::optional<std::size_t>(5));  // b's Charlie: after a's rows, b's heading and delta
  press(app->track_list.tree, "<Key-Home>");
  EXPECT_EQ(app->track_list.focused_row(), std::optional<std::size_t>(3));
  EXPECT_EQ(tcl->call({app->track_list.picture.canvas, "find", "all"}), "");
}

TEST_F(TrackListTest, ASourceOfSeveralSplitWhileItIsBeingListedTakesItsRowsFromTheRunAndTheOthersAreListedMeanwhile) {
  const std::string a = source_of("a.gpx", {"A1", "A2"}), b = source_of("b.gpx", {"B1", "B2"});
  leave_source_entry();
  app->track_list.list({a, b}, true);
  // a is split before its listing is done: the run reads it, and its rows come from what the
  // run read; b is listed beside it.
  EXPECT_TRUE(app->track_list.being_made(a));
  EXPECT_TRUE(app->track_list.being_made(b));
  tcl->set_var(app->file_path_var, a);
  tcl->set_var(app->output_dir_var, (temp / "out").u8string());
  tcl->call({app->split_btn, "invoke"});
  EXPECT_FALSE(app->track_list.being_made(a));
  wait_for_run();
  EXPECT_EQ(files_logged_written(), (std::vector<std::string>{"A1.gpx", "A2.gpx"}));
  while (!app->track_list.lists(a) || !app->track_list.lists(b)) tcl->handle_one_event();
  EXPECT_EQ(rows_read(), (std::vector<std::string>{"✔# a.gpx | 트랙 2개", "✔ 1 A1", "✔ 2 A2", "✔# b.gpx | 트랙 2개",
                                                   "✔ 1 B1", "✔ 2 B2"}));
}
