// The application: the main window with its entries, buttons and progress log, the
// commands behind the buttons, and the split run.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "tcl_interp.h"

class QuillmereApp {
 public:
  // Builds the whole window inside the top-level window `root` of `tcl`.
  QuillmereApp(TclInterp& tcl, std::string root);

  // Appends one line to the progress log; `tag` is info, success, warning or error.
  void log(std::string_view message, const char* tag = "info");
  void clear_log();

  // The split button: checks both paths, prepares the log and runs perform_split.
  void start_split();
  // Writes one GPX file per track of `file_path` into `output_dir`, reporting every step.
  void perform_split(const std::string& file_path, const std::string& output_dir);
  // A non-empty file-name stem made from a track's name.
  static std::string sanitize_filename(std::string_view name);

  // The choosers: pick the source file (moving the destination to its folder) or the folder.
  void browse_file();
  void browse_directory();

  // Tk path names of the widgets, and the names of the two entries' variables.
  const std::string root;
  const std::string style = "ttk::style";
  const std::string main_frame;
  const std::string title_label, desc_label;
  const std::string file_path_var = "::quillmere::file_path";
  const std::string file_entry, browse_file_btn;
  const std::string output_dir_var = "::quillmere::output_dir";
  const std::string output_entry, browse_dir_btn;
  const std::string log_frame, log_area;
  const std::string actions_frame, split_btn, exit_btn;

 private:
  using Clock = std::chrono::steady_clock;

  void build_window();
  // Puts the waiting lines into the log, scrolls to its end and redraws the window,
  // handling no input.
  void show_log_end();
  // Called throughout a run: keeps new log lines appearing and the window painted.
  void keep_window_painted();
  void show_message(const char* icon, const char* title, std::string_view text);
  void show_error(std::string_view text) { show_message("error", "오류", text); }

  TclInterp& tcl_;
  // Redrawing after every line would cost more than a run of many small tracks itself, so
  // lines logged in quick succession wait here and are shown together, at most 30 ms later.
  struct WaitingLines {
    std::string text;
    std::string tag;
  };
  std::vector<WaitingLines> waiting_lines_;
  Clock::time_point log_shown_at_{};
  Clock::time_point window_painted_at_{};
};
