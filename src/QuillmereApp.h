// The application: the main window with its entries, buttons and progress log, the
// commands behind the buttons, and the split run.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "background_run.h"
#include "platform.h"
#include "split/progress.h"
#include "tcl_interp.h"

class QuillmereApp {
 public:
  // Builds the whole window inside the top-level window `root` of `tcl`.
  QuillmereApp(TclInterp& tcl, std::string root);
  // A run still working is stopped, its unfinished file removed.
  ~QuillmereApp();
  QuillmereApp(const QuillmereApp&) = delete;
  QuillmereApp& operator=(const QuillmereApp&) = delete;

  // Appends one line to the progress log; `tag` is info, success, warning or error.
  void log(std::string_view message, const char* tag = "info");
  void clear_log();

  // The split button, and Return in either entry: checks both paths, prepares the log and
  // starts perform_split.
  void start_split();
  // Starts writing one GPX file per track of `file_path` into `output_dir` beside the
  // event loop; every step reaches the log, and the run's end a message box.
  void perform_split(const std::string& file_path, const std::string& output_dir);
  // The split button while a run works: ends the run after the current buffer.
  void stop_split();
  bool run_in_progress() const { return run_ != nullptr; }
  // A non-empty file-name stem made from a track's name.
  static std::string sanitize_filename(std::string_view name);

  // The choosers: pick the source file (moving the destination to its folder) or the folder.
  void browse_file();
  void browse_directory();
  // Files or folders dropped on the window: the first fills the entry it belongs in.
  // Drops are refused while a run works.
  void drop(const std::vector<std::string>& paths);
  // 닫기 and the window's close box; during a run it asks first.
  void close();

  // Shows a folder in the file manager, or calls `failed` (on any thread) when none can;
  // tests put a recorder here.
  std::function<void(const std::filesystem::path& folder, std::function<void()> failed)> open_in_file_manager;
  // Runs on the split's own thread after each buffer of the source, `copying` once files
  // are written; tests use it to act at a chosen moment of a run.
  std::function<void(const BackgroundRun& run, bool copying)> between_chunks_of_run;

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
  const std::string actions_frame, progress_frame, progress_bar, progress_label, open_folder_btn;
  const std::string split_btn, exit_btn;

 private:
  using Clock = std::chrono::steady_clock;
  // The box that ends a run, and what the progress row shows afterwards.
  struct Ending {
    const char* icon;
    const char* title;
    std::string text;
    std::string progress;  // the progress text
    std::string bar;       // the bar's value, or empty to leave it where the run left it
  };

  void build_window();
  void size_window();
  // Puts the waiting lines into the log, scrolls to its end and redraws the window.
  void show_log_end();
  void show_message(const char* icon, const char* title, std::string_view text);
  void show_error(std::string_view text) { show_message("error", "오류", text); }
  void choose_file(const std::string& chosen);
  void choose_directory(const std::string& chosen);
  // The inputs locked while a run works, and the split button turned into the stop button.
  void set_running(bool running);
  void show_progress(const split::Progress& progress);
  void show_progress(const std::string& bar, const std::string& text);
  // Carries out what the run has reported since last time; at its end, its ending.
  void take_run_events();
  void open_results();

  TclInterp& tcl_;
  // Redrawing after every line would cost more than a run of many small tracks itself, so
  // lines logged in quick succession wait here and are shown together, at most 30 ms later.
  struct WaitingLines {
    std::string text;
    std::string tag;
  };
  std::vector<WaitingLines> waiting_lines_;
  Clock::time_point log_shown_at_{};
  std::string log_timer_;  // the pending `after` that shows waiting lines

  std::unique_ptr<BackgroundRun> run_;
  std::unique_ptr<platform::FileDrops> file_drops_;
  // Set up as the first run starts, when the window has its frame: a run's temporaries go
  // when Windows ends the session.
  std::unique_ptr<platform::SessionEnd> session_end_;
  std::string run_timer_;  // the pending `after` that takes the run's events
  std::optional<split::Progress> progress_;  // the latest, not yet shown
  std::optional<Ending> ending_;             // once the run has reported how it ends
  bool asking_to_close_ = false;
  bool close_after_run_ = false;             // yes to closing: the loop ends with the run
  std::filesystem::path results_folder_;     // where the last run wrote its files
  std::size_t files_written_ = 0;            // by the last run
  // Tells work handed to the window's thread from elsewhere whether the window still lives.
  std::shared_ptr<void> alive_ = std::make_shared<int>(0);
};
