// A real QuillmereApp in a real window, with the message boxes and file dialogs replaced by
// Tcl procedures that record how they were called and answer at once.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/QuillmereApp.h"
#include "tcl/tcl_interp.h"
#include "three_long_tracks.h"
#include "whole_files.h"

struct MessageBox {
  std::string icon, title, message;
};

struct TaskbarShown {
  platform::TaskbarState state;
  std::optional<int> percent;
  std::size_t boxes_before;  // how many message boxes had been shown
};

struct LogLine {
  std::string text;
  std::string tag;  // the log tag of the line's last character (its line break)
};

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // (Re)builds the application in the main window on a display scaled as Windows scales
  // it: 1.0 is 96 dpi, 1.5 is 150 %; 0 keeps the scaling Tk found (Tk keeps a scaling once
  // set for the life of the process).
  void build_app(double display_scale);
  // Set by a fixture whose tests see the scaling Tk found instead of 96 dpi.
  bool keep_system_scaling = false;

  // Types the two paths into the entries, presses the split button and lets the event
  // loop run until the run has ended.
  void run_split(const std::string& source, const std::string& destination);
  // The same without waiting for the end; wait_for_run() waits.
  void start_run(const std::string& source, const std::string& destination);
  void wait_for_run();
  // The next run holds still at its `buffer`-th buffer of the check (or of the copy) until
  // resume_run() or until it is asked to stop; wait_until_paused() handles events till then,
  // and till the log shows the run's header.
  void pause_run(bool copying, int buffer = 1);
  void wait_until_paused();
  void resume_run() { run_resumed_ = true; }
  // Handles events until the log shows every line logged so far, as a person would see them
  // a moment on.
  void wait_for_log();
  // Runs the event loop as the program does, the Tcl script `close` its first event, and
  // tells whether the loop ended as soon as no run was left (at once when none runs): else
  // the test ends the loop at its first event after that. A run held by pause_run is let go
  // once `close` has run, so that the run ends either way.
  bool loop_ends_with_the_run(const std::string& close);
  std::vector<MessageBox> boxes();
  std::vector<LogLine> log_lines();
  // The log's lines from `first` on, as text only.
  std::vector<std::string> log_texts(std::size_t first = 0);
  // The files that the log's success lines name, in order.
  std::vector<std::string> files_logged_written();
  // The whole lines the log has room for.
  int log_lines_shown();
  // Whether `widget` is on the screen once the window is drawn.
  bool shown(const std::string& widget);
  // Arguments of every call of a replaced dialog command, each as a flat list of words.
  std::vector<std::vector<std::string>> dialog_calls(const char* command);
  // What the replaced tk_getOpenFile or tk_chooseDirectory answers next: the file chooser,
  // which takes several files, answers with a list of the one, or of `files`.
  void answer_dialog(const char* command, const std::string& answer);
  void answer_file_dialog(const std::vector<std::string>& files);
  // The positions of the rows in the list's tree, from the top, as the person reads them
  // ("1 2 3"); and how many of them are seen whole.
  std::string rows_in_view();
  int rows_whole_in_view();
  // A click on the row at `position` in `column`, scrolled into view where the person sees
  // it, with `modifier` ("Shift-", "Control-") held; on the mark it changes the choice.
  void click_row(int position, const std::string& column = "name", const std::string& modifier = "");
  // Mounts a tmpfs with `options` ("size=64k", "ro") at `folder` until the test ends;
  // Why it could not be mounted (it needs Linux and root); empty once mounted.
  std::string mount_tmpfs(const std::filesystem::path& folder, const char* options);
  // Checks every file that the log reports written against its source's root, metadata
  // and track, in order, and that every track was reported written or failed (unless the
  // run was stopped).
  void expect_written_files_match(const std::filesystem::path& source, const std::filesystem::path& out,
                                  bool every_track_reported = true);

  std::filesystem::path temp;  // an empty folder of this test's own
  std::unique_ptr<TclInterp> tcl;
  std::unique_ptr<QuillmereApp> app;
  std::vector<std::filesystem::path> opened_folders;  // shown in the file manager
  std::vector<TaskbarShown> taskbar_shown;  // what the task-bar button showed, in order

 private:
  std::vector<std::filesystem::path> mounts_;
  std::atomic<bool> run_paused_{false}, run_resumed_{false};
};

// A run of three_long_tracks() into a folder out/ that does not exist yet.
class ThreeTracksTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    write_file(source(), three_long_tracks());
  }
  std::filesystem::path source() const { return temp / "source.gpx"; }
  std::filesystem::path out() const { return temp / "out"; }
};
// `text` with each "\n" written as the program breaks lines here (CR LF on Windows).
std::string with_native_line_breaks(const std::string& text);
