/*
 * Drives the running window through its Tcl interpreter and compares what Tk reports with the
 * layout, texts and behaviour wanted. Tcl answers in text, so sizes are turned into numbers before
 * they are compared. Geometry is settled only when Tk has handled its pending events, so a test
 * changes something, calls `update`, and then measures. Tests of the display scaling build the
 * application anew with build_app for each scale and repeat the same checks. What appears later,
 * such as log lines, the track list or a run's progress, is waited for by handling events until it
 * is there.
 */
#include <algorithm>
#include <climits>
#include <filesystem>
#include <utility>
#include <vector>

#include "app_fixture.h"
#include "gpx_sources.h"

// After GoogleTest, whose templates use names that Xlib defines as macros.
#ifdef _WIN32
#include <windows.h>
#else
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace fs = std::filesystem;

using WindowTest = AppTest;

TEST_F(WindowTest, BuildsTheWindowAsLaidOut) {
  // Until this has run, Tk has not laid out or mapped the window, and `winfo width` would not give
  // the real size.
  tcl->call({"update"});
  EXPECT_EQ(tcl->call({"wm", "title", "."}), "Quillmere (퀼미어)");
  EXPECT_EQ(tcl->call({"winfo", "width", "."}), "650");
  EXPECT_EQ(tcl->call({"winfo", "height", "."}), "550");
#ifdef _WIN32
  EXPECT_EQ(tcl->call({"ttk::style", "theme", "use"}), "vista");
#else
  EXPECT_EQ(tcl->call({"ttk::style", "theme", "use"}), "clam");  // no vista theme off Windows
#endif

  // `grid info` answers with all the options in one text, so a check looks for just the part it is
  // about. The parts must keep the order in which Tk writes the options.
  EXPECT_NE(tcl->call({"grid", "info", app->main_frame}).find("-column 0 -row 0"), std::string::npos);
  EXPECT_NE(tcl->call({"grid", "info", app->main_frame}).find("-sticky nesw"), std::string::npos);
  EXPECT_EQ(tcl->call({"grid", "columnconfigure", ".", "0", "-weight"}), "1");
  EXPECT_EQ(tcl->call({"grid", "rowconfigure", ".", "0", "-weight"}), "1");
  EXPECT_EQ(tcl->call({app->main_frame, "cget", "-padding"}), "20");
  EXPECT_EQ(tcl->call({"grid", "columnconfigure", app->main_frame, "1", "-weight"}), "1");
  EXPECT_EQ(tcl->call({"grid", "rowconfigure", app->main_frame, "4", "-weight"}), "0");  // the hidden list's
  EXPECT_EQ(tcl->call({"grid", "columnconfigure", app->main_frame, "0", "-weight"}), "0");

  // `path` is a reference to the application's own string, so the table must not outlive `app`. A
  // null `font` means that the font is not compared: ttk buttons have no -font option, and asking
  // for it would be an error.
  struct Widget { const std::string& path; const char* text; const char* font; const char* grid; };
  // Tk writes a padding that differs between the two sides as a list, so {10 0} is 10 at the left
  // and none at the right; equal sides are written as one number.
  const Widget widgets[] = {
      {app->title_label, "Quillmere", "{Malgun Gothic} 16 bold", "-column 0 -row 0 -columnspan 1 -rowspan 1 -ipadx 0 -ipady 0 -padx 0 -pady 0 -sticky sw"},
      {app->desc_label, "여러 개의 트랙이 하나로 묶인 GPX 파일에서 각 트랙을 분리하여 개별 파일로 저장합니다.", "{Malgun Gothic} 9",
       "-column 1 -row 0 -columnspan 1 -rowspan 1 -ipadx 0 -ipady 0 -padx {10 0} -pady 0 -sticky sw"},
      {app->browse_file_btn, "파일 선택(F)...", nullptr, "-column 2 -row 2 -columnspan 1 -rowspan 1 -ipadx 0 -ipady 0 -padx 0 -pady {0 10} -sticky ew"},
      {app->browse_dir_btn, "폴더 선택(D)...", nullptr, "-column 2 -row 3 -columnspan 1 -rowspan 1 -ipadx 0 -ipady 0 -padx 0 -pady {0 10} -sticky ew"},
      {app->split_btn, "트랙 분리 실행(S)", nullptr, "-column 3 -row 0 -columnspan 1 -rowspan 1 -ipadx 0 -ipady 0 -padx {0 10} -pady 0 -sticky e"},
      {app->exit_btn, "닫기(C)", nullptr, "-column 4 -row 0 -columnspan 1 -rowspan 1 -ipadx 0 -ipady 0 -padx 0 -pady 0 -sticky e"},
  };
  for (const Widget& w : widgets) {
    EXPECT_EQ(tcl->call({w.path, "cget", "-text"}), w.text);
    if (w.font) {
      EXPECT_EQ(tcl->call({w.path, "cget", "-font"}), w.font);
    }
    std::string info = tcl->call({"grid", "info", w.path});
    EXPECT_NE(info.find(w.grid), std::string::npos) << w.path << ": " << info;
  }
  // The title and the description share the first row.
  EXPECT_EQ(tcl->call({"grid", "info", app->header_frame}), "-in " + app->main_frame + " -column 0 -row 0 -columnspan 3 -rowspan 1 -ipadx 0 -ipady 0 -padx 0 -pady {0 10} -sticky ew");
  EXPECT_NE(tcl->call({"grid", "info", app->file_entry}).find("-column 1 -row 2"), std::string::npos);
  EXPECT_NE(tcl->call({"grid", "info", app->file_entry}).find("-padx 10 -pady {0 10} -sticky ew"), std::string::npos);
  EXPECT_NE(tcl->call({"grid", "info", app->output_entry}).find("-padx 10 -pady {0 10} -sticky ew"), std::string::npos);
  EXPECT_NE(tcl->call({"grid", "info", app->log_frame}).find("-columnspan 3 -rowspan 1 -ipadx 0 -ipady 0 -padx 0 -pady {0 10} -sticky nesw"), std::string::npos);
  EXPECT_EQ(tcl->call({app->file_entry, "cget", "-font"}), "{Malgun Gothic} 9");
  EXPECT_EQ(tcl->call({app->split_btn, "cget", "-style"}), "Accent.TButton");
  // The button takes its font from its style, so the bold font is read there and not from the
  // widget.
  EXPECT_EQ(tcl->call({"ttk::style", "configure", "Accent.TButton", "-font"}), "{Malgun Gothic} 10 bold");
  EXPECT_EQ(tcl->call({app->log_frame, "cget", "-text"}), " 진행 상황 ");
  // Four numbers of a ttk padding stand for left, top, right and bottom: here only the top has 5.
  EXPECT_EQ(tcl->call({app->log_frame, "cget", "-padding"}), "10 5 10 10");
  // The progress bar stretches, and the pattern of names.
  EXPECT_EQ(tcl->call({"grid", "columnconfigure", app->actions_frame, "1", "-weight"}), "1");
  EXPECT_EQ(tcl->call({"grid", "columnconfigure", app->choices_frame, "5", "-weight"}), "1");
  // The choices of the files above the buttons; the progress between the results' button at
  // the left and the split button.
  EXPECT_NE(tcl->call({"grid", "info", app->choices_frame}).find("-column 0 -row 6 -columnspan 3"), std::string::npos);
  EXPECT_NE(tcl->call({"grid", "info", app->actions_frame}).find("-column 0 -row 7 -columnspan 3"), std::string::npos);
  EXPECT_NE(tcl->call({"grid", "info", app->progress_bar}).find("-column 1 -row 0"), std::string::npos);
  EXPECT_EQ(tcl->call({app->pieces_box, "get"}), "트랙마다");
  EXPECT_EQ(tcl->get_var(app->name_pattern_var), "{name}");
  // The track list waits for a source above the log; the choice of dated names sits by the
  // split button, off.
  EXPECT_EQ(tcl->call({"grid", "info", app->track_list_frame}), "");
  // With weight 1 here and 0 on row 4, height gained by enlarging the window goes to this row and
  // none to the hidden list's.
  EXPECT_EQ(tcl->call({"grid", "rowconfigure", app->main_frame, "5", "-weight"}), "1");
  // `grid info` gives an empty text for a widget that grid is not showing, which is how a hidden
  // widget is told from a placed one.
  EXPECT_EQ(tcl->call({"grid", "info", app->one_folder_btn}), "") << "there only for several sources";
  EXPECT_EQ(tcl->get_var(app->one_folder_var), "0");
  EXPECT_NE(tcl->call({"grid", "info", app->open_folder_btn}).find("-column 0 -row 0"), std::string::npos);
  EXPECT_EQ(tcl->call({"winfo", "class", app->progress_bar}), "TProgressbar");
  EXPECT_EQ(tcl->call({app->progress_bar, "cget", "-mode"}), "determinate");
  EXPECT_EQ(tcl->call({app->progress_label, "cget", "-text"}), "");
  EXPECT_EQ(tcl->call({app->open_folder_btn, "cget", "-text"}), "폴더 열기(O)");
  EXPECT_EQ(tcl->call({app->open_folder_btn, "instate", "disabled"}), "1");

  EXPECT_EQ(tcl->call({app->log_area, "cget", "-wrap"}), "word");
  EXPECT_EQ(tcl->call({app->log_area, "cget", "-height"}), "12");
  EXPECT_EQ(tcl->call({app->log_area, "cget", "-font"}), "Consolas 9");
  EXPECT_EQ(tcl->call({app->log_area, "cget", "-state"}), "disabled");
  // The first element is spelled as a std::pair because the list's element type is deduced from
  // it; the bare braces after it then convert to that type.
  for (auto [tag, colour] : {std::pair{"info", "black"}, {"success", "green"}, {"warning", "orange"}, {"error", "red"}}) {
    EXPECT_EQ(tcl->call({app->log_area, "tag", "cget", tag, "-foreground"}), colour);
  }
}

TEST_F(WindowTest, ShowsEveryTextWholeAndNothingOverlapsAtEachDisplayScaling) {
  // std::stoi throws when the answer is not a number, so a wrong query fails the test instead of
  // giving 0.
  auto number = [&](std::initializer_list<std::string_view> words) { return std::stoi(tcl->call(words)); };
  struct Box { std::string widget; int left, top, right, bottom; };
  // The coordinates are those of the screen, not of the parent, so that widgets inside different
  // frames can be compared with one another.
  auto box_of = [&](const std::string& w) {
    const int left = number({"winfo", "rootx", w}), top = number({"winfo", "rooty", w});
    return Box{w, left, top, left + number({"winfo", "width", w}), top + number({"winfo", "height", w})};
  };
  // The requested size is what a widget needs for its content. When the layout gives it less, part
  // of its text is cut off, even though the widget itself is on the window.
  auto expect_whole = [&](const std::string& w) {
    EXPECT_LE(number({"winfo", "reqwidth", w}), number({"winfo", "width", w})) << w;
    EXPECT_LE(number({"winfo", "reqheight", w}), number({"winfo", "height", w})) << w;
  };
  for (double scale : {1.0, 1.5, 2.0}) {
    SCOPED_TRACE(std::to_string(scale));
    build_app(scale);
    tcl->call({"update"});
    // 650×550 at 96 dpi, grown with the scaling, and never past the screen.
    const std::vector<std::string> largest = tcl->list_elements(tcl->call({"wm", "maxsize", "."}));
    // At scale 1.5 the width wanted is 975. At 2.0 the height wanted is 1100, and where the
    // largest size allowed is less than that, the smaller number is the one expected.
    EXPECT_EQ(number({"winfo", "width", "."}), std::min(static_cast<int>(650 * scale), std::stoi(largest[0])));
    EXPECT_EQ(number({"winfo", "height", "."}), std::min(static_cast<int>(550 * scale), std::stoi(largest[1])));

    const std::string& f = app->main_frame;
    const std::vector<std::string> shown = {
        app->title_label, app->desc_label,   f + ".file_label",  app->file_entry,   app->browse_file_btn,
        f + ".output_label", app->output_entry, app->browse_dir_btn, app->log_area, app->progress_bar,
        app->progress_label, app->open_folder_btn, app->split_btn, app->exit_btn};
    std::vector<Box> placed;
    for (const std::string& w : shown) {
      expect_whole(w);
      placed.push_back(box_of(w));
    }
    // Starting j after i compares each pair once and never a widget with itself.
    for (std::size_t i = 0; i < placed.size(); ++i) {
      for (std::size_t j = i + 1; j < placed.size(); ++j) {
        const Box &a = placed[i], &b = placed[j];
        // Two boxes are apart when one ends before the other begins, in either direction. The
        // right and bottom edges are one pixel past the widget, so touching is allowed: a box from
        // 20 with width 100 ends at 120, and a neighbour may begin at 120.
        EXPECT_TRUE(a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top)
            << a.widget << " overlaps " << b.widget;
      }
    }

    // The progress text during a run and after it, and that of a run of 10,000 tracks.
    write_file(temp / "source.gpx", three_long_tracks());
    // Each scale writes to a folder of its own, such as out1.500000, so no run meets the files of
    // the one before.
    const fs::path out = temp / ("out" + std::to_string(scale));
    // The pause is asked for before the run starts; otherwise three tracks could be done before
    // the progress text is measured. Being paused does not mean that the label has changed yet, so
    // events are handled until its text begins as expected.
    pause_run(true);
    start_run((temp / "source.gpx").string(), out.string());
    wait_until_paused();
    while (tcl->call({app->progress_label, "cget", "-text"}).rfind("저장 중", 0) != 0) tcl->handle_one_event();
    tcl->call({"update"});
    expect_whole(app->progress_label);
    resume_run();
    wait_for_run();
    tcl->call({"update"});
    EXPECT_EQ(tcl->call({app->progress_label, "cget", "-text"}), "완료 (성공: 3 / 전체: 3)");
    expect_whole(app->progress_label);
    // The text is put straight into the label, which tests the width of the long numbers without a
    // run of that size. The `update` after it lets the layout answer the label's new request.
    tcl->call({app->progress_label, "configure", "-text", "저장 중 99% (9999 / 10000)"});
    tcl->call({"update"});
    expect_whole(app->progress_label);
  }
}

TEST_F(WindowTest, TheListAndTheLogKeepTheirLinesAtEveryScalingAndAtTheLeastSize) {
  auto number = [&](std::initializer_list<std::string_view> words) { return std::stoi(tcl->call(words)); };
  // The height alone is not enough: a widget can keep its full height and still reach past the
  // window's bottom edge, where it is cut off. So the lower edge is compared with the window's as
  // well.
  auto expect_buttons_whole = [&] {
    for (const std::string& button : {app->split_btn, app->exit_btn, app->open_folder_btn}) {
      EXPECT_LE(number({"winfo", "reqheight", button}), number({"winfo", "height", button})) << button;
      EXPECT_LE(number({"winfo", "rooty", button}) + number({"winfo", "height", button}),
                number({"winfo", "rooty", "."}) + number({"winfo", "height", "."})) << button;
    }
  };
  std::string body;
  // Twenty rows are more than any case expects to see, so the number in view depends on the room
  // for the list and not on the tracks running out.
  for (int i = 1; i <= 20; ++i) body += track("Ride " + std::to_string(i), "<trkseg><trkpt lat='1' lon='2'/></trkseg>");
  write_file(temp / "many.gpx", gpx(body));
  // At 200 % a screen 1024 px tall (the suite's) has less room than the window needs with
  // the list and the log at their fewest lines: they share what the buttons leave.
  struct Case { double scale; int rows, least_rows, log_lines; };
  // At scale 1.0, for example, at least 8 rows must be in view as the window opens and 5 at its
  // least size, with 5 log lines both times. At 2.0 the figure is 4 throughout.
  for (const Case& c : {Case{1.0, 8, 5, 5}, Case{1.5, 8, 5, 5}, Case{2.0, 4, 4, 4}}) {
    SCOPED_TRACE(std::to_string(c.scale));
    build_app(c.scale);
    // The answer has to be in place before the button is invoked, since the button is what asks
    // for the file.
    answer_dialog("tk_getOpenFile", (temp / "many.gpx").string());
    tcl->call({app->browse_file_btn, "invoke"});
    while (!app->track_list.lists((temp / "many.gpx").string())) tcl->handle_one_event();
    tcl->call({"update"});
    EXPECT_GE(rows_whole_in_view(), c.rows);
    EXPECT_GE(log_lines_shown(), c.log_lines);
    expect_buttons_whole();

    const std::vector<std::string> least = tcl->list_elements(tcl->call({"wm", "minsize", "."}));
    // `wm minsize` gives two list elements, while `wm geometry` wants them joined by an x.
    tcl->call({"wm", "geometry", ".", least[0] + "x" + least[1]});
    tcl->call({"update"});
    // Makes sure that the window really took the least size; the counts below would otherwise be
    // of some other height.
    EXPECT_EQ(number({"winfo", "height", "."}), std::stoi(least[1]));
    EXPECT_GE(rows_whole_in_view(), c.least_rows);
    EXPECT_GE(log_lines_shown(), c.log_lines);
    expect_buttons_whole();
  }
}

#ifndef _WIN32  // Windows draws its own check boxes, scroll bars and message boxes
TEST_F(WindowTest, PaddingsCheckBoxScrollBarsAndIconsGrowWithTheScaling) {
  auto number = [&](std::initializer_list<std::string_view> words) { return std::stoi(tcl->call(words)); };
  for (double scale : {1.0, 1.5, 2.0}) {
    SCOPED_TRACE(std::to_string(scale));
    build_app(scale);
    tcl->call({"update"});
    // Adding 0.5 before the cut rounds to the nearest pixel: 11 at scale 1.5 is 16.5 and becomes
    // 17, while 10 becomes 15.
    auto px = [&](int at_96_dpi) { return static_cast<int>(at_96_dpi * scale + 0.5); };
    const std::string label = app->main_frame + ".file_label", log_bar = tcl->call({"winfo", "parent", app->log_area}) + ".scroll";
    EXPECT_EQ(number({"winfo", "rootx", label}) - number({"winfo", "rootx", "."}), px(20));
    // The gap between the two is the entry's left edge less the label's left edge and width. The
    // next check does the same downwards, with the two buttons' tops and the upper one's height.
    EXPECT_EQ(number({"winfo", "rootx", app->file_entry}) - number({"winfo", "rootx", label}) -
                  number({"winfo", "width", label}),
              px(10));
    EXPECT_EQ(number({"winfo", "rooty", app->browse_dir_btn}) - number({"winfo", "rooty", app->browse_file_btn}) -
                  number({"winfo", "height", app->browse_file_btn}),
              px(10));
    EXPECT_EQ(number({"ttk::style", "lookup", "TCheckbutton", "-indicatorsize"}), px(10));
    EXPECT_EQ(number({"ttk::style", "lookup", "TScrollbar", "-arrowsize"}), px(14));
    EXPECT_EQ(number({log_bar, "cget", "-width"}), px(11));
    for (const char* icon : {"error", "information", "question", "warning"}) {
      EXPECT_EQ(number({"image", "width", std::string("::tk::icons::") + icon}), px(32)) << icon;
    }
  }
}
#endif

TEST_F(WindowTest, StartsWithEmptySourceWorkingFolderAndEmptyLog) {
  EXPECT_EQ(tcl->get_var(app->file_path_var), "");
  EXPECT_EQ(tcl->get_var(app->output_dir_var), std::filesystem::current_path().string());
  EXPECT_EQ(tcl->call({app->file_entry, "get"}), "");
  // A Tk text widget always ends with a newline of its own; end-1c leaves it out, so an empty log
  // gives an empty text.
  EXPECT_EQ(tcl->call({app->log_area, "get", "1.0", "end-1c"}), "");
}

#ifndef _WIN32  // Windows does not remove a folder that a program works in
// Removed after start-up (test_real_program.cpp starts the program in one that is gone).
TEST_F(WindowTest, OpensWhenItsWorkingFolderIsGone) {
  // The working folder belongs to the whole process, so it is kept here and put back before the
  // checks. Later tests would otherwise start in a folder that no longer exists.
  const fs::path before = fs::current_path();
  fs::create_directory(temp / "gone");
  fs::current_path(temp / "gone");
  fs::remove(temp / "gone");
  build_app(1.0);
  fs::current_path(before);
  // With no working folder to offer, the output field stays empty, and the window must open all
  // the same.
  EXPECT_EQ(tcl->get_var(app->output_dir_var), "");
  EXPECT_EQ(tcl->call({"winfo", "ismapped", app->split_btn}), "1");
}
#endif

TEST_F(WindowTest, LogAppendsTaggedLinesThatTheUserCannotEdit) {
  app->progress_log.append("첫 줄 💥");
  app->progress_log.append("두\n줄", "warning");
  app->progress_log.append("끝\n", "error");
  wait_for_log();
  tcl->call({app->log_area, "insert", "1.0", "typed"});  // refused while read-only
  // Five lines come from three calls: one from the first, two from the text with a newline inside,
  // and two from the last, whose closing newline leaves an empty line. The lines of one call share
  // its tag, and a call without a tag gets "info".
  std::vector<LogLine> lines = log_lines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].text, "첫 줄 💥");
  EXPECT_EQ(lines[0].tag, "info");
  EXPECT_EQ(lines[1].text, "두");
  EXPECT_EQ(lines[1].tag, "warning");
  EXPECT_EQ(lines[2].tag, "warning");
  EXPECT_EQ(lines[3].text, "끝");
  EXPECT_EQ(lines[4].text, "");
  EXPECT_EQ(lines[4].tag, "error");
  EXPECT_EQ(tcl->call({app->log_area, "cget", "-state"}), "disabled");

  // A hundred lines are far more than the log's height of 12, so the first and the last cannot be
  // in view together.
  for (int i = 0; i < 100; ++i) app->progress_log.append("line " + std::to_string(i));
  wait_for_log();  // lines logged in quick succession appear together
  // The view follows the end: the last line is shown.
  tcl->call({"update", "idletasks"});
  const std::string last_line = tcl->call({app->log_area, "search", "-backwards", "line 99", "end"});
  // `bbox` gives an empty text for a character that is not in view, so the two checks show that
  // the log stands at its end and no longer at its first line.
  EXPECT_FALSE(tcl->call({app->log_area, "bbox", last_line}).empty());
  EXPECT_TRUE(tcl->call({app->log_area, "bbox", "1.0"}).empty());

  // The line is still waiting to be shown when the log is cleared. Clearing must drop it too, or
  // it would turn up in the emptied log during the wait.
  app->progress_log.append("waiting when the log is cleared");
  app->progress_log.clear();
  wait_for_log();
  EXPECT_EQ(tcl->call({app->log_area, "get", "1.0", "end-1c"}), "");
  EXPECT_EQ(tcl->call({app->log_area, "cget", "-state"}), "disabled");
}

TEST_F(WindowTest, CloseButtonEndsTheEventLoopAtOnce) {
  // A source is filled in but no run has been started, so closing must end the loop without
  // putting up a box.
  tcl->set_var(app->file_path_var, "something typed");
  EXPECT_TRUE(loop_ends_with_the_run(app->exit_btn + " invoke"));
  EXPECT_TRUE(boxes().empty());
}

#ifdef _WIN32
// The window as the program opens it, with the scaling Tk takes from Windows.
class SystemScalingTest : public AppTest {
 protected:
  // GoogleTest constructs the fixture before it calls SetUp, so the flag is already set by then.
  SystemScalingTest() { keep_system_scaling = true; }
};

TEST_F(SystemScalingTest, TheWindowFollowsTheScalingWindowsIsSetTo) {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  // 96 dpi is Windows at 100 %, where a window that ignored the scaling would have the right size
  // too, so the test could show nothing.
  if (dpi == 96) GTEST_SKIP() << "needs Windows above 100 %, as the test command runs the Windows suite";
  tcl->call({"update"});
  const std::vector<std::string> largest = tcl->list_elements(tcl->call({"wm", "maxsize", "."}));
  // The multiplication comes first to keep the whole-number division exact enough: at 144 dpi, 650
  // * 144 / 96 is 975, while 144 / 96 alone would be cut to 1.
  EXPECT_EQ(std::stoi(tcl->call({"winfo", "width", "."})), std::min(650 * dpi / 96, std::stoi(largest[0])));
  EXPECT_EQ(std::stoi(tcl->call({"winfo", "height", "."})), std::min(550 * dpi / 96, std::stoi(largest[1])));
}

TEST_F(WindowTest, ShowsTheProgramsIconOnItsWindowAndOnWindowsOpenedLater) {
  // Windows shows the program's icon resource "tk" on every window Tk makes, in the sizes
  // it asks for.
  const HICON program_icon = LoadIconW(GetModuleHandleW(nullptr), L"tk");
  ASSERT_NE(program_icon, nullptr);
  tcl->call({"toplevel", ".later"});
  tcl->call({"update"});
  for (const char* toplevel : {".", ".later"}) {
    // `wm frame` gives the window's handle as hexadecimal text, hence base 16. The icon is then
    // read from the window's class.
    HWND window = reinterpret_cast<HWND>(std::stoull(tcl->call({"wm", "frame", toplevel}), nullptr, 16));
    EXPECT_EQ(reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICON)), program_icon) << toplevel;
  }
}
#else
namespace {

// Width and height of each icon image that the window system holds for `toplevel`, once
// it is shown.
std::vector<std::pair<long, long>> icon_sizes(TclInterp& tcl, const std::string& toplevel) {
  tcl.call({"update"});  // maps the window, and returns once the window system has all Tk sent
  std::vector<std::pair<long, long>> sizes;
  // The property _NET_WM_ICON of Tk's wrapper, the parent of the toplevel's own window:
  // each image as its width, its height and its pixels.
  Display* display = XOpenDisplay(tcl.call({"winfo", "screen", toplevel}).c_str());
  Window root, wrapper, *children;
  unsigned int child_count;
  // Asked only for the parent, which lands in `wrapper`. Xlib also allocates the list of children,
  // which has to be freed although it is not used.
  XQueryTree(display, std::stoul(tcl.call({"winfo", "id", toplevel}), nullptr, 16), &root, &wrapper, &children,
             &child_count);
  XFree(children);
  Atom type;
  int format;
  unsigned long length, remaining;
  unsigned char* property = nullptr;
  // The length of LONG_MAX asks for the whole property at once, and the False before it fixes that
  // reading does not create the atom's property anew or delete it.
  XGetWindowProperty(display, wrapper, XInternAtom(display, "_NET_WM_ICON", False), 0, LONG_MAX, False, XA_CARDINAL,
                     &type, &format, &length, &remaining, &property);
  const long* values = reinterpret_cast<const long*>(property);  // Xlib gives 32-bit items as longs
  // An image takes two items for its size and one for each pixel, so a 48 by 48 image is 2 + 2304
  // = 2306 items long and the next begins right after it. The condition needs both size items to
  // be there; without the property the length is 0 and the result is empty.
  for (unsigned long i = 0; i + 1 < length; i += 2 + values[i] * values[i + 1]) {
    sizes.emplace_back(values[i], values[i + 1]);
  }
  if (property) XFree(property);
  XCloseDisplay(display);
  return sizes;
}

}  // namespace

TEST_F(WindowTest, ShowsTheProgramsIconOnItsWindowAndOnWindowsOpenedLater) {
  // The order counts in the comparison: the large image must come before the small one.
  const std::vector<std::pair<long, long>> shown = {{256, 256}, {48, 48}};
  EXPECT_EQ(icon_sizes(*tcl, "."), shown);
  tcl->call({"toplevel", ".later"});
  EXPECT_EQ(icon_sizes(*tcl, ".later"), shown);
}
#endif
