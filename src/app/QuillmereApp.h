// The application: the main window with its entries, buttons and progress log, the
// commands behind the buttons, and what a run of the split shows in it. The run itself
// works beside the event loop (split_run.*) and tells the window what happened as events.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/background_run.h"
#include "app/progress_log.h"
#include "app/run_events.h"
#include "app/shown_outcome.h"
#include "app/split_run.h"
#include "app/track_list.h"
#include "platform/desktop.h"
#include "platform/taskbar.h"
#include "tcl/tcl_interp.h"

class QuillmereApp {
 public:
  // Builds the whole window inside the top-level window `root` of `tcl`.
  QuillmereApp(TclInterp& tcl, std::string root);
  // A run still working is stopped, its unfinished file removed.
  ~QuillmereApp();
  QuillmereApp(const QuillmereApp&) = delete;
  QuillmereApp& operator=(const QuillmereApp&) = delete;

  // The split button, and Return in either entry: starts perform_split with the entries'
  // texts, the tracks chosen in the list and the choice of dated names. With several
  // sources, each is split in turn, into a folder of its own under the destination unless
  // the person put them all in one, and their end is told once, over all of them.
  void start_split();
  // The list's offer for a source broken after whole tracks: starts a run that saves the
  // tracks chosen among them, as a yes to the question after a run of it does.
  void save_whole_tracks();
  // Starts a run beside the event loop that checks the two paths as typed and, with good
  // ones, writes one GPX file per chosen track of the source into the folder; every step
  // reaches the log, and the run's end a message box. A source that breaks after whole
  // tracks asks whether to save those, and a yes runs again to save them.
  void perform_split(const std::string& typed_source, const std::string& typed_folder,
                     split::SplitChoices choices = {}, const std::string& subfolder = {});
  // The split button while a run works: ends the run after the current buffer, or, where the
  // run does not hear it within a second, stops waiting for it.
  void stop_split();
  // From the start of a run until the window is idle again (its end told, a question about
  // it answered).
  bool run_in_progress() const { return state_ != RunState::idle; }
  // The sources a press of the split button splits: the entry's, and those chosen, dropped
  // or opened with it, while the entry still holds the first of them.
  std::vector<std::string> sources();

  // The choosers: pick the source files (moving the destination to the first one's folder)
  // or the folder.
  void browse_file();
  void browse_directory();
  // Files or folders dropped on the window: the files are the sources, and a folder the
  // destination. Drops are refused while a run works.
  void drop(const std::vector<std::string>& paths);
  // The files the program was started with, as the working folder names them: as dropped.
  void open_files(const std::vector<std::string>& paths);
  // 닫기 and the window's close box; during a run it asks first, and it answers the question
  // whether to save the whole tracks of a broken source with no.
  void close();

  // Shows a folder in the file manager, or calls `failed` (on any thread) when none can;
  // tests put a recorder here.
  std::function<void(const std::filesystem::path& folder, std::function<void()> failed)> open_in_file_manager;
  // Runs on the split's own thread after each buffer of the source, `copying` once files
  // are written; tests use it to act at a chosen moment of a run.
  std::function<void(const RunChannel& run, bool copying)> between_chunks_of_run;
  // Shows how far a run has come on the program's task-bar button (with a percent, how full
  // its bar is); tests put a recorder here.
  std::function<void(platform::TaskbarState state, std::optional<int> percent)> show_on_taskbar;

  // Tk path names of the widgets, and the names of the two entries' variables.
  const std::string root;
  const std::string style = "ttk::style";
  const std::string main_frame;
  const std::string header_frame, title_label, desc_label;
  const std::string file_path_var = "::quillmere::file_path";
  const std::string file_entry, browse_file_btn;
  const std::string output_dir_var = "::quillmere::output_dir";
  const std::string output_entry, browse_dir_btn;
  const std::string track_list_frame;
  const std::string log_frame, log_area;
  // How tracks are cut and files named: kept while the program runs.
  const std::string choices_frame, pieces_box, pause_minutes_box, name_pattern_entry, name_fields_btn;
  const std::string pause_minutes_var = "::quillmere::pause_minutes";
  const std::string name_pattern_var = "::quillmere::name_pattern";
  const std::string actions_frame, progress_bar, progress_label, open_folder_btn;
  const std::string one_folder_var = "::quillmere::one_folder";
  const std::string one_folder_btn, split_btn, exit_btn;

  TrackList track_list;
  ProgressLog progress_log;

 private:
  void build_window();
  void define_commands();
  void build_header();
  void build_path_rows();
  void build_log();
  // The row of how tracks are cut, what their files are named and, for several sources,
  // whether they go into one folder (window_choices.cpp).
  void build_choices();
  // How the choices cut each track: nothing where the minutes of a pause are no number.
  std::optional<split::TrackPieceChoice> chosen_pieces();
  // The list follows the choice.
  void pieces_changed();
  // Whether the minutes of a pause and the pattern of names can be used, and the list is
  // cut as they say; if not, says why (and lists the tracks anew).
  bool choices_are_good();
  void build_progress_and_actions();
  void size_window();
  // Sizes the window `width`×`height`, or less, and moves it so that it and its frame lie
  // within the screen's work area; the work area less the frame is the window's largest size.
  void place_window(int width, int height);
  // A length given at 96 dpi at the display's scaling, and two of them as a padding.
  std::string px(int at_96_dpi);
  std::string pad(int before, int after);
  // Tk's parts drawn in pixels, grown with the scaling.
  void scale_tk_parts();
  // The window's least size: the log, and the list while it is shown, at their fewest lines.
  void set_least_size();
  // A size given at 96 dpi at the display's scaling, at least `requested` and at most
  // `largest`.
  std::string fit(int at_96_dpi, int requested, int largest);
  // What a widget asks for, in pixels.
  int height_of(const std::string& widget);
  int width_of(const std::string& widget);
  // What a gridded widget's row needs for it, with its padding.
  int height_in_grid(const std::string& widget);
  // The heights of the log and the list at their fewest lines.
  int least_height_of_log();
  int least_height_of_list();
  // Sets a button's text, underlining the letter in its brackets that Alt presses it with.
  void label_button(const std::string& button, const char* text);
  // Alt with the buttons' letters, Escape, and the focus in the source entry at start.
  void bind_keys();
  void accept_file_drops();

  // Where the window is with a run; move_to is the one place that changes it:
  //   idle -> checking        the split button: the run looks up the typed paths on its thread
  //   checking -> running     the paths are good: the run splits the source
  //   checking -> idle        the run could not start
  //   checking, running -> stopping
  //                           the stop button: the run has a second to hear it
  //   checking, running, stopping -> asking
  //                           the close box: whether to stop the run and close
  //   asking -> checking, running, stopping
  //                           the answer while the run works; a yes stops it, and the
  //                           event loop ends with it
  //   checking, running, stopping, asking -> ending
  //                           the run is over, or the window stopped waiting for it: the
  //                           window is put back, and shows how the run ended
  //   ending -> idle          the end is told from idle
  //   ending -> asking        the source broke after whole tracks: whether to save them
  //   asking -> checking      yes: the whole tracks are split
  //   asking -> idle          no, or the window closed
  // A message box opens in idle or asking only, so nothing it lets happen meets a run
  // halfway through its end.
  enum class RunState { idle, checking, running, stopping, asking, ending };
  void move_to(RunState next);
  // Whether a run holds the inputs: from its start until its ending puts the window back.
  bool run_holds_window() const;

  void show_message(const char* icon, const char* title, std::string_view text);
  bool ask(const char* icon, const char* title, std::string_view text);
  void show_error(std::string_view text);
  void choose_files(const std::vector<std::string>& chosen);
  void choose_directory(const std::string& chosen);
  void open_results();
  // The inputs locked while a run works, and the split button turned into the stop button.
  void set_running(bool running);
  // Starts perform_split with the window locked; a failure to start is told.
  void start_run(const std::string& typed_source, const std::string& typed_folder, split::SplitChoices choices,
                 const std::string& subfolder = {});
  // The choices of a run of the source `typed_source`: the tracks chosen in its list, and
  // whether the files' names are dated.
  split::SplitChoices chosen_choices(const std::string& typed_source);
  // Of several sources split by one press, starts the next; once none is left, tells how
  // they all ended.
  void split_next_source();
  // Notes how the source just split ended, among the others of its press.
  void end_of_source(const run_events::Outcome& outcome);
  // The split button is there to press unless the list has no track chosen or says that the
  // source cannot be split; the list's offer to save whole tracks, while the window is idle.
  void enable_split();
  // Grows the window to the height its widgets ask, as far as the screen lets it.
  void make_room();
  // Weighs the list's row against the log's for the room the window has now.
  void share_room();
  void show_progress(const split::Progress& progress);
  void show_progress(std::optional<int> bar, const std::string& text);

  // What the run tells, in order.
  void apply_run_event(RunEvent& event);
  void abandon_run();
  // The run's thread is done, or the window stopped waiting for it: the run ends, unless
  // the question about closing is open, whose answer ends it.
  void run_over();
  // The ending: the window as before the run, and the outcome in the progress row; then
  // idle, or asking what the outcome asks. The outcome to tell, if any.
  std::optional<ShownOutcome> end_run();
  // Tells how a run ended, from idle (its box) or from asking (whether to save the whole
  // tracks of a broken source, and a yes splits them).
  void tell(const std::optional<ShownOutcome>& shown);

  TclInterp& tcl_;

  RunState state_ = RunState::idle;
  RunState asked_from_ = RunState::idle;  // where the open question was asked from
  std::unique_ptr<BackgroundRun> run_;      // from the start of a run until it is over
  std::unique_ptr<TclTimer> abandon_timer_;  // stops waiting for a run asked to stop
  std::optional<run_events::Outcome> outcome_;  // once the run has told how it ends
  bool close_with_run_ = false;  // yes to closing during a run: the event loop ends with it
  // The paths, choices and prefixes of the last run, which a salvage of its source repeats.
  SplitRequest last_request_;
  std::filesystem::path results_folder_;  // where the last run wrote its files
  std::size_t files_written_ = 0;         // by the last run, or the last press of several sources
  // The sources chosen with the entry's, after it, and the entry's text they came with.
  std::vector<std::string> more_sources_;
  std::string first_source_;
  // A press that splits several sources: those still to split after the one running, how
  // each one split so far ended, and the files written before the one running.
  struct QueuedSource {
    std::string typed, typed_folder, subfolder;
  };
  bool splitting_several_ = false;
  std::deque<QueuedSource> queued_;
  std::vector<SourceOutcome> ended_sources_;
  std::size_t written_before_ = 0;
  std::size_t left_by_stop_ = 0;
  std::size_t press_position_ = 0, press_sources_ = 0;  // the one running, from 1, of how many
  std::unique_ptr<platform::FileDrops> file_drops_;
  // Set up as the first run starts, when the window has its frame: a run's temporaries go
  // when Windows ends the session.
  std::unique_ptr<platform::SessionEnd> session_end_;
  // Made at the first run's first figure, when the window has its frame.
  std::unique_ptr<platform::TaskbarProgress> taskbar_;
  // Tells work handed to the window's thread from elsewhere whether the window still lives.
  std::shared_ptr<void> alive_ = std::make_shared<int>(0);
  // Last, so they go first: no command reaches the window once it starts to go.
  std::vector<TclCommand> commands_;
};
