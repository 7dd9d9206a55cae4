#include "QuillmereApp.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "file_uris.h"
#include "icon_images.h"
#include "platform.h"
#include "text.h"
#include "tk_dialog_texts.h"

namespace fs = std::filesystem;

namespace {

constexpr auto log_redraw_interval = std::chrono::milliseconds(30);
// How long a stopped run may take to hear the stop before the window stops waiting for it.
constexpr auto longest_wait_for_stop = std::chrono::milliseconds(1000);
// The longest progress text of an ordinary run, for which the progress row keeps room.
constexpr const char* progress_text_room = "저장 중 100% (10000 / 10000)";

std::string child(const std::string& parent, const char* name) {
  return (parent == "." ? "" : parent) + "." + name;
}

// A chosen path in native form: separators made native, "." and ".." and repeated
// separators collapsed, no trailing separator.
fs::path normalize(const std::string& chosen) {
  fs::path path = platform::path_from_utf8(chosen).lexically_normal().make_preferred();
  if (!path.has_filename() && path.has_relative_path()) path = path.parent_path();
  return path;
}

}  // namespace

QuillmereApp::QuillmereApp(TclInterp& tcl, std::string root_window)
    : root(std::move(root_window)),
      main_frame(child(root, "main_frame")),
      title_label(child(main_frame, "title_label")),
      desc_label(child(main_frame, "desc_label")),
      file_entry(child(main_frame, "file_entry")),
      browse_file_btn(child(main_frame, "browse_file_btn")),
      output_entry(child(main_frame, "output_entry")),
      browse_dir_btn(child(main_frame, "browse_dir_btn")),
      log_frame(child(main_frame, "log_frame")),
      log_area(child(child(log_frame, "log_box"), "log_area")),
      actions_frame(child(main_frame, "actions_frame")),
      progress_frame(child(main_frame, "progress_frame")),
      progress_bar(child(progress_frame, "progress_bar")),
      progress_label(child(progress_frame, "progress_label")),
      open_folder_btn(child(actions_frame, "open_folder_btn")),
      split_btn(child(actions_frame, "split_btn")),
      exit_btn(child(actions_frame, "exit_btn")),
      tcl_(tcl) {
  open_in_file_manager = platform::open_in_file_manager;
  // Tk draws its own file and folder dialogs and message boxes only on X11 (elsewhere they
  // are the system's, in its language); there they speak Korean like the window.
  if (tcl_.call({"tk", "windowingsystem"}) == "x11") {
    tcl_.call({"::msgcat::mclocale", "ko"});
    tcl_.eval(tk_dialog_texts_ko);
  }
  build_window();
}

QuillmereApp::~QuillmereApp() {
  run_.reset();
  // Nothing left in the interpreter may reach this object any more.
  for (const std::string& timer : {run_timer_, log_timer_, abandon_timer_}) {
    if (!timer.empty()) tcl_.call({"after", "cancel", timer});
  }
  for (const char* command : {"start_split", "browse_file", "browse_directory", "stop_split", "close", "open_results",
                              "take_run_events", "abandon_run", "run_in_progress", "drop", "show_log_end"}) {
    tcl_.call({"rename", std::string("::quillmere::") + command, ""});
  }
}

void QuillmereApp::build_window() {
  TclInterp& t = tcl_;
  t.call({"wm", "title", root, "Quillmere (퀼미어)"});
  // The icon, the larger first; the window manager picks the size it shows. Tk copies the
  // pixels, so the images can go. On Windows every window shows the program's icon
  // resource, in the sizes Windows asks for.
  if (t.call({"tk", "windowingsystem"}) != "win32") {
    const std::string icons[] = {t.create_photo(icon_png_256), t.create_photo(icon_png_48)};
    t.call({"wm", "iconphoto", root, "-default", icons[0], icons[1]});
    t.call({"image", "delete", icons[0], icons[1]});
  }
  t.call({"grid", "columnconfigure", root, "0", "-weight", "1"});
  t.call({"grid", "rowconfigure", root, "0", "-weight", "1"});

  bool has_vista = t.call({"lsearch", "-exact", t.call({style, "theme", "names"}), "vista"}) != "-1";
  t.call({style, "theme", "use", has_vista ? "vista" : "clam"});

  t.call({"ttk::frame", main_frame, "-padding", "20"});
  t.call({"grid", main_frame, "-row", "0", "-column", "0", "-sticky", "nsew"});
  t.call({"grid", "columnconfigure", main_frame, "1", "-weight", "1"});
  t.call({"grid", "rowconfigure", main_frame, "4", "-weight", "1"});

  t.define_command("::quillmere::start_split", [this] { start_split(); });
  t.define_command("::quillmere::browse_file", [this] { browse_file(); });
  t.define_command("::quillmere::browse_directory", [this] { browse_directory(); });
  t.define_command("::quillmere::stop_split", [this] { stop_split(); });
  t.define_command("::quillmere::close", [this] { close(); });
  t.define_command("::quillmere::open_results", [this] { open_results(); });
  t.define_command("::quillmere::take_run_events", [this] { take_run_events(); });
  t.define_command("::quillmere::abandon_run", [this] { abandon_run(); });
  t.define_command("::quillmere::run_in_progress", [this](const std::vector<std::string>&) {
    return std::string(run_ ? "1" : "0");
  });
  // TkDND's drops: the text/uri-list as the file manager sent it (see accept_file_drops).
  t.define_command("::quillmere::drop", [this](const std::vector<std::string>& arguments) {
    const auto paths = arguments.empty() ? std::vector<std::string>() : local_paths_of_uri_list(arguments[0]);
    if (run_ || paths.empty()) return std::string("refuse_drop");  // the inputs are locked
    drop(paths);
    return std::string("copy");
  });
  t.define_command("::quillmere::show_log_end", [this] {
    log_timer_.clear();
    if (!waiting_lines_.empty()) show_log_end();
  });
  t.set_var(file_path_var, "");
  // A program started from a folder that is gone (a terminal left in it) still opens; the
  // destination is then for the user to give.
  std::error_code no_working_folder;
  const fs::path working_folder = fs::current_path(no_working_folder);
  t.set_var(output_dir_var, no_working_folder ? "" : platform::path_to_utf8(working_folder));

  t.call({"ttk::label", title_label, "-text", "Quillmere", "-font", "{Malgun Gothic} 16 bold"});
  t.call({"grid", title_label, "-row", "0", "-column", "0", "-columnspan", "3", "-sticky", "w", "-pady", "0 5"});
  t.call({"ttk::label", desc_label, "-font", "{Malgun Gothic} 9", "-text",
          "여러 개의 트랙이 하나로 묶인 GPX 파일에서 각 트랙을 분리하여 개별 파일로 저장합니다."});
  t.call({"grid", desc_label, "-row", "1", "-column", "0", "-columnspan", "3", "-sticky", "w", "-pady", "0 20"});

  // The two path rows: a label, an entry that stretches, and a button that opens a chooser.
  auto path_row = [&](const char* row, const char* bottom_padding, const char* label_name, const char* label_text,
                      const std::string& entry, const std::string& variable, const std::string& button,
                      const char* button_text, const char* command) {
    const std::string label = child(main_frame, label_name);
    t.call({"ttk::label", label, "-text", label_text, "-font", "{Malgun Gothic} 10"});
    t.call({"grid", label, "-row", row, "-column", "0", "-sticky", "w", "-pady", bottom_padding});
    t.call({"ttk::entry", entry, "-textvariable", variable, "-font", "{Malgun Gothic} 9"});
    t.call({"grid", entry, "-row", row, "-column", "1", "-sticky", "ew", "-padx", "10 10", "-pady", bottom_padding});
    t.call({"ttk::button", button, "-text", button_text, "-command", command});
    t.call({"grid", button, "-row", row, "-column", "2", "-sticky", "ew", "-pady", bottom_padding});
  };
  path_row("2", "0 10", "file_label", "원본 GPX 파일:", file_entry, file_path_var, browse_file_btn, "파일 선택...",
           "::quillmere::browse_file");
  path_row("3", "0 20", "output_label", "저장할 폴더:", output_entry, output_dir_var, browse_dir_btn, "폴더 선택...",
           "::quillmere::browse_directory");
  for (const std::string& entry : {file_entry, output_entry}) {
    t.call({"bind", entry, "<Return>", "::quillmere::start_split"});
    t.call({"bind", entry, "<KP_Enter>", "::quillmere::start_split"});
  }

  t.call({"ttk::labelframe", log_frame, "-text", " 진행 상황 ", "-padding", "10"});
  t.call({"grid", log_frame, "-row", "4", "-column", "0", "-columnspan", "3", "-sticky", "nsew", "-pady", "0 20"});
  // The log is a classic text with its scroll bar, packed together in a classic frame.
  const std::string log_box = child(log_frame, "log_box");
  const std::string log_scroll = child(log_box, "scroll");
  t.call({"frame", log_box});
  t.call({"scrollbar", log_scroll, "-orient", "vertical", "-command", log_area + " yview"});
  t.call({"text", log_area, "-wrap", "word", "-height", "12", "-width", "40", "-font", "Consolas 9", "-yscrollcommand",
          log_scroll + " set"});
  t.call({"pack", log_scroll, "-side", "right", "-fill", "y"});
  t.call({"pack", log_area, "-side", "left", "-fill", "both", "-expand", "1"});
  t.call({"grid", log_box, "-row", "0", "-column", "0", "-sticky", "nsew"});
  t.call({log_area, "configure", "-state", "disabled"});
  for (auto [tag, colour] : {std::pair{"info", "black"}, {"success", "green"}, {"warning", "orange"}, {"error", "red"}}) {
    t.call({log_area, "tag", "configure", tag, "-foreground", colour});
  }
  t.call({"grid", "columnconfigure", log_frame, "0", "-weight", "1"});
  t.call({"grid", "rowconfigure", log_frame, "0", "-weight", "1"});

  // The progress of a run has a row of its own, so that its text always has room: the bar
  // takes what the text leaves.
  t.call({"ttk::frame", progress_frame});
  t.call({"grid", progress_frame, "-row", "5", "-column", "0", "-columnspan", "3", "-sticky", "ew", "-pady", "0 10"});
  t.call({"grid", "columnconfigure", progress_frame, "0", "-weight", "1"});
  t.call({"ttk::progressbar", progress_bar, "-mode", "determinate", "-maximum", "100", "-length", "160"});
  t.call({"grid", progress_bar, "-row", "0", "-column", "0", "-sticky", "ew"});
  t.call({"ttk::label", progress_label, "-font", "{Malgun Gothic} 9"});
  t.call({"grid", progress_label, "-row", "0", "-column", "1", "-sticky", "e", "-padx", "10 0"});
  // Room for the longest text of an ordinary run, in the font as drawn at this scaling.
  t.call({"grid", "columnconfigure", progress_frame, "1", "-minsize",
          t.call({"font", "measure", "{Malgun Gothic} 9", progress_text_room})});

  t.call({"ttk::frame", actions_frame});
  t.call({"grid", actions_frame, "-row", "6", "-column", "0", "-columnspan", "3", "-sticky", "ew"});
  t.call({"grid", "columnconfigure", actions_frame, "0", "-weight", "1"});
  // The way to the results of the last run, at the left of the stretching column.
  t.call({"ttk::button", open_folder_btn, "-text", "폴더 열기", "-command", "::quillmere::open_results"});
  t.call({"grid", open_folder_btn, "-row", "0", "-column", "0", "-sticky", "w"});
  t.call({open_folder_btn, "state", "disabled"});
  t.call({"ttk::button", split_btn, "-text", "트랙 분리 실행", "-style", "Accent.TButton", "-command",
          "::quillmere::start_split"});
  t.call({"grid", split_btn, "-row", "0", "-column", "1", "-sticky", "e", "-padx", "0 10"});
  t.call({"ttk::button", exit_btn, "-text", "닫기", "-command", "::quillmere::close"});
  t.call({"grid", exit_btn, "-row", "0", "-column", "2", "-sticky", "e"});
  // Return presses a focused button as Space does.
  for (const std::string& button : {browse_file_btn, browse_dir_btn, open_folder_btn, split_btn, exit_btn}) {
    for (const char* key : {"<Return>", "<KP_Enter>"}) t.call({"bind", button, key, "ttk::button::activate %W"});
  }
  // The second click of a double click on the split button would land on the stop button
  // that the first click made of it: it is not a press.
  t.call({"bind", split_btn, "<Double-Button-1>", "if {[::quillmere::run_in_progress]} break"});

  t.call({style, "configure", "Accent.TButton", "-font", "{Malgun Gothic} 10 bold"});

  t.call({"wm", "protocol", root, "WM_DELETE_WINDOW", "::quillmere::close"});
  size_window();
  accept_file_drops();
}

void QuillmereApp::size_window() {
  // 650×550, and at least 600×500, are the window at 96 dpi. Fonts are drawn larger at a
  // higher scaling (150 %, 200 %), so the window grows with them, never smaller than its
  // widgets ask nor larger than the screen's work area (Tk's largest size for a window).
  TclInterp& t = tcl_;
  t.call({"update", "idletasks"});
  // Tk keeps its scaling as the screen's size in whole millimetres, so it reads back a
  // little off; display scalings are whole percents.
  const double scale = std::round(std::stod(t.call({"tk", "scaling"})) * 72 / 96 * 100) / 100;
  const std::vector<std::string> largest = t.list_elements(t.call({"wm", "maxsize", root}));
  auto fit = [&](int at_96_dpi, const char* requested, const std::string& most) {
    const int wanted = std::max(static_cast<int>(at_96_dpi * scale + 0.5), std::stoi(t.call({"winfo", requested, root})));
    return std::to_string(std::min(wanted, std::stoi(most)));
  };
  const std::string width = fit(650, "reqwidth", largest[0]), height = fit(550, "reqheight", largest[1]);
  t.call({"wm", "geometry", root, width + "x" + height});
  t.call({"wm", "minsize", root, fit(600, "reqwidth", largest[0]), fit(500, "reqheight", largest[1])});
}

namespace {

// TkDND 2.6 decodes the %XX of a file URI one byte a character, which garbles every name
// beyond ASCII ("í í¸ë.gpx" for "한 트랙.gpx"); so its drops hand over a text/uri-list as
// sent, and ::quillmere::drop decodes it.
constexpr const char* tkdnd_hands_over_uri_lists_as_sent = R"tcl(
namespace eval ::tkdnd::xdnd {
  if {[info commands _normalise_data_of_tkdnd] eq ""} { rename _normalise_data _normalise_data_of_tkdnd }
  proc _normalise_data {type data} {
    if {[string match text/uri-list* $type]} { return $data }
    _normalise_data_of_tkdnd $type $data
  }
}
)tcl";

}  // namespace

void QuillmereApp::accept_file_drops() {
  TclInterp& t = tcl_;
  // Files dragged from the file manager, where TkDND is there to receive them. TkDND
  // offers a drop to the widget under the pointer alone, so every widget takes drops.
  try {
    t.call({"package", "require", "tkdnd"});
    t.eval(tkdnd_hands_over_uri_lists_as_sent);
    std::vector<std::string> widgets = {root};
    for (std::size_t i = 0; i < widgets.size(); ++i) {
      for (std::string& child : t.list_elements(t.call({"winfo", "children", widgets[i]}))) {
        widgets.push_back(std::move(child));
      }
    }
    for (const std::string& widget : widgets) {
      t.call({"tkdnd::drop_target", "register", widget, "DND_Files"});
      t.call({"bind", widget, "<<Drop:DND_Files>>", "::quillmere::drop %D"});
    }
  } catch (const TclError&) {
    // Without TkDND, drops come only where the platform hands them over itself (Windows);
    // elsewhere the window works as before, only without drops.
    file_drops_ = std::make_unique<platform::FileDrops>(t.call({"winfo", "id", root}),
                                                        [this](const std::vector<std::string>& paths) {
                                                          if (!run_) drop(paths);
                                                        });
  }
}

void QuillmereApp::log(std::string_view message, const char* tag) {
  const bool first_waiting = waiting_lines_.empty();
  if (first_waiting || waiting_lines_.back().tag != tag) waiting_lines_.push_back({{}, tag});
  waiting_lines_.back().text.append(message).push_back('\n');
  if (Clock::now() - log_shown_at_ >= log_redraw_interval) {
    show_log_end();
  } else if (first_waiting) {
    log_timer_ = tcl_.call({"after", "30", "::quillmere::show_log_end"});
  }
}

void QuillmereApp::clear_log() {
  waiting_lines_.clear();
  tcl_.call({log_area, "configure", "-state", "normal"});
  tcl_.call({log_area, "delete", "1.0", "end"});
  tcl_.call({log_area, "configure", "-state", "disabled"});
}

void QuillmereApp::show_log_end() {
  if (!waiting_lines_.empty()) {
    std::vector<std::string_view> insert = {log_area, "insert", "end"};
    for (const WaitingLines& lines : waiting_lines_) {
      insert.push_back(lines.text);
      insert.push_back(lines.tag);
    }
    tcl_.call({log_area, "configure", "-state", "normal"});
    tcl_.call(insert);
    tcl_.call({log_area, "configure", "-state", "disabled"});
    waiting_lines_.clear();
  }
  tcl_.call({log_area, "see", "end"});
  tcl_.call({"update", "idletasks"});
  log_shown_at_ = Clock::now();
}

void QuillmereApp::show_message(const char* icon, const char* title, std::string_view text) {
  if (!waiting_lines_.empty()) show_log_end();
  tcl_.call({"tk_messageBox", "-icon", icon, "-title", title, "-message", text, "-type", "ok"});
}

namespace {

// A path as people paste it: trimmed, and without the double quotes that Windows puts
// around a path it copies (no Windows file name can hold one).
std::string pasted_path(const std::string& typed) {
  std::string_view path = text::trim_white_space(typed);
  if (path.size() >= 2 && path.front() == '"' && path.back() == '"') {
    path = text::trim_white_space(path.substr(1, path.size() - 2));
  }
  return std::string(path);
}

// The path a person means by an entry's text: the text as it stands where something is
// there (a chosen or dropped name may end in a space), else the text as pasted.
std::string meant_path(const std::string& typed) {
  if (!typed.empty() && platform::exists(platform::path_from_utf8(typed))) return typed;
  return pasted_path(typed);
}

}  // namespace

QuillmereApp::CheckedPaths QuillmereApp::check_paths(const std::string& typed_source, const std::string& typed_folder) {
  CheckedPaths checked;
  checked.source = meant_path(typed_source);
  if (checked.source.empty()) {
    checked.refusal = "분리할 원본 GPX 파일을 선택해주세요.";
    return checked;
  }
  if (!platform::exists(platform::path_from_utf8(checked.source))) {
    checked.refusal = "선택한 파일이 존재하지 않습니다:\n" + checked.source;
    return checked;
  }
  checked.folder = meant_path(typed_folder);
  if (checked.folder.empty()) {
    checked.refusal = "저장할 폴더를 지정해주세요.";
    return checked;
  }
  const fs::path folder = platform::path_from_utf8(checked.folder);
  if (!platform::exists(folder)) {
    if (std::error_code error = platform::create_folders(folder)) {
      checked.refusal = "저장 폴더를 생성할 수 없습니다:\n" + platform::error_text(error);
    }
  }
  return checked;
}

void QuillmereApp::start_split() {
  if (run_) return;  // Return in an entry while a run works
  set_running(true);
  try {
    perform_split(tcl_.get_var(file_path_var), tcl_.get_var(output_dir_var));
  } catch (const std::exception& e) {
    set_running(false);
    log(std::string("작업 도중 치명적인 오류가 발생했습니다: ") + e.what(), "error");
    show_error(std::string("트랙 분리 실패: ") + e.what());
  }
}

void QuillmereApp::begin_run(const CheckedPaths& paths) {
  clear_log();
  log("작업을 시작합니다...");
  log("대상 파일: " + paths.source);
  log("저장 폴더: " + paths.folder + "\n");
  results_folder_ = platform::path_from_utf8(paths.folder);
  files_written_ = 0;
}

void QuillmereApp::stop_split() {
  if (!run_ || !abandon_timer_.empty()) return;
  run_->request_stop();
  tcl_.call({split_btn, "state", "disabled"});  // pressed once is enough
  // A read of a source on a share or a mount that stopped answering may never return to
  // hear the stop: the window does not wait for it longer than this.
  abandon_timer_ = tcl_.call({"after", std::to_string(longest_wait_for_stop.count()), "::quillmere::abandon_run"});
}

void QuillmereApp::abandon_run() {
  abandon_timer_.clear();
  if (!run_) return;
  run_->abandon();
  run_.reset();
  set_running(false);
  show_progress("", "중지됨");
  log("사용자가 작업을 중지했습니다.", "warning");
  if (close_after_run_) return tcl_.stop_event_loop();
  show_message("warning", "중지됨",
               "원본 파일이나 폴더가 응답하지 않아 기다리지 않고 작업을 중지했습니다.\n(저장한 파일: " +
                   std::to_string(files_written_) + "개)");
}

void QuillmereApp::set_running(bool running) {
  const char* state = running ? "disabled" : "!disabled";
  for (const std::string& widget : {file_entry, output_entry, browse_file_btn, browse_dir_btn}) {
    tcl_.call({widget, "state", state});
  }
  // The results can be opened once a run has written something.
  tcl_.call({open_folder_btn, "state", !running && files_written_ > 0 ? "!disabled" : "disabled"});
  tcl_.call({split_btn, "state", "!disabled"});
  tcl_.call({split_btn, "configure", "-text", running ? "중지" : "트랙 분리 실행", "-command",
             running ? "::quillmere::stop_split" : "::quillmere::start_split"});
  if (running) show_progress(split::Progress{});
}

void QuillmereApp::show_progress(const split::Progress& progress) {
  // The text says the bar's own figure, so the two never disagree.
  const std::string percent = std::to_string(static_cast<int>(100 * progress.share));
  std::string text;
  if (progress.saving) {
    text = "저장 중 " + percent + "% (" + std::to_string(progress.done) + " / " + std::to_string(progress.total) + ")";
  } else if (progress.total > 0) {
    text = "확인 중 " + percent + "%";
  }
  show_progress(percent, text);
}

void QuillmereApp::show_progress(const std::string& percent, const std::string& text) {
  if (!percent.empty()) tcl_.call({progress_bar, "configure", "-value", percent});
  tcl_.call({progress_label, "configure", "-text", text});
}

void QuillmereApp::take_run_events() {
  run_timer_.clear();
  if (!run_) return;
  BackgroundRun::Taken taken{{}, false};
  // The ending waits while the question about closing is open; the timer comes back
  // whatever happens below, so the run is never left without its ending.
  if (!asking_to_close_) taken = run_->take();
  if (!taken.finished) run_timer_ = tcl_.call({"after", "20", "::quillmere::take_run_events"});
  for (const BackgroundRun::Action& action : taken.actions) action();
  if (progress_) show_progress(*progress_);
  progress_.reset();
  if (!taken.finished) return;

  run_.reset();
  if (!abandon_timer_.empty()) tcl_.call({"after", "cancel", abandon_timer_});
  abandon_timer_.clear();
  set_running(false);
  if (close_after_run_) return tcl_.stop_event_loop();
  if (ending_) {
    const Ending ending = *ending_;
    ending_.reset();
    show_progress(ending.bar, ending.progress);
    show_message(ending.icon, ending.title, ending.text);
  }
}

void QuillmereApp::close() {
  if (asking_to_close_) return;  // the close box pressed again while the question is open
  if (run_) {
    asking_to_close_ = true;
    const std::string answer = tcl_.call({"tk_messageBox", "-icon", "warning", "-title", "경고", "-message",
                                          "작업이 진행 중입니다. 중지하고 닫을까요?", "-type", "yesno",
                                          "-default", "no"});
    asking_to_close_ = false;
    if (answer != "yes") return;
  }
  if (!run_) return tcl_.stop_event_loop();
  // The window goes on answering until the run has stopped and removed its unfinished file.
  close_after_run_ = true;
  stop_split();
}

void QuillmereApp::open_results() {
  std::error_code ignored;
  const fs::path folder = fs::absolute(results_folder_, ignored);
  // The file manager may answer late, from another thread: the box is shown by the
  // window's own thread, if the window is still there.
  open_in_file_manager(folder, [post = tcl_.main_thread_post(), window = std::weak_ptr<void>(alive_), this,
                                shown = platform::path_to_utf8(folder)] {
    post([window, this, shown] {
      if (window.lock()) show_error("파일 관리자로 폴더를 열 수 없습니다. 저장한 파일은 이 폴더에 있습니다:\n" + shown);
    });
  });
}

void QuillmereApp::browse_file() {
  choose_file(tcl_.call({"tk_getOpenFile", "-title", "GPX 파일 선택", "-filetypes",
                         "{{GPX Files} {*.gpx}} {{All Files} {*.*}}"}));
}

void QuillmereApp::browse_directory() {
  choose_directory(tcl_.call({"tk_chooseDirectory", "-title", "저장할 폴더 선택", "-initialdir",
                              tcl_.get_var(output_dir_var)}));
}

void QuillmereApp::drop(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  std::error_code ignored;
  if (fs::is_directory(platform::path_from_utf8(paths.front()), ignored)) {
    choose_directory(paths.front());
  } else {
    choose_file(paths.front());
  }
}

void QuillmereApp::choose_file(const std::string& chosen) {
  if (chosen.empty()) return;
  const fs::path path = normalize(chosen);
  const std::string shown = platform::path_to_utf8(path);
  tcl_.set_var(file_path_var, shown);
  tcl_.set_var(output_dir_var, platform::path_to_utf8(path.parent_path()));
  log("선택된 파일: " + shown);
}

void QuillmereApp::choose_directory(const std::string& chosen) {
  if (chosen.empty()) return;
  const std::string shown = platform::path_to_utf8(normalize(chosen));
  tcl_.set_var(output_dir_var, shown);
  log("저장 폴더 변경됨: " + shown);
}
