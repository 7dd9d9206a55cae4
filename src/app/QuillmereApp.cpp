#include "app/QuillmereApp.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numeric>
#include <system_error>
#include <utility>

#include "app/file_uris.h"
#include "app/icon_images.h"
#include "app/progress_log.h"
#include "app/scaled_lengths.h"
#include "app/source_folders.h"
#include "app/texts.h"
#include "app/tk_dialog_texts.h"
#include "platform/desktop.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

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
      header_frame(child(main_frame, "header_frame")),
      title_label(child(header_frame, "title_label")),
      desc_label(child(header_frame, "desc_label")),
      file_entry(child(main_frame, "file_entry")),
      browse_file_btn(child(main_frame, "browse_file_btn")),
      output_entry(child(main_frame, "output_entry")),
      browse_dir_btn(child(main_frame, "browse_dir_btn")),
      track_list_frame(child(main_frame, "track_list_frame")),
      log_frame(child(main_frame, "log_frame")),
      log_area(ProgressLog::area_in(log_frame)),
      choices_frame(child(main_frame, "choices_frame")),
      pieces_box(child(choices_frame, "pieces_box")),
      pause_minutes_box(child(choices_frame, "pause_minutes_box")),
      name_pattern_entry(child(choices_frame, "name_pattern_entry")),
      name_fields_btn(child(choices_frame, "name_fields_btn")),
      actions_frame(child(main_frame, "actions_frame")),
      progress_bar(child(actions_frame, "progress_bar")),
      progress_label(child(actions_frame, "progress_label")),
      open_folder_btn(child(actions_frame, "open_folder_btn")),
      one_folder_btn(child(choices_frame, "one_folder_btn")),
      split_btn(child(actions_frame, "split_btn")),
      exit_btn(child(actions_frame, "exit_btn")),
      track_list(tcl, track_list_frame),
      progress_log(tcl, log_frame),
      tcl_(tcl) {
  open_in_file_manager = platform::open_in_file_manager;
  show_on_taskbar = [this](platform::TaskbarState state, std::optional<int> percent) {
    if (!taskbar_) taskbar_ = std::make_unique<platform::TaskbarProgress>(tcl_.call({"wm", "frame", root}));
    taskbar_->show(state, percent);
  };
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
  // The variable outlives the window; what it tells goes with it.
  tcl_.call({"trace", "remove", "variable", file_path_var, "write", "::quillmere::source_edited"});
  tcl_.call({"trace", "remove", "variable", name_pattern_var, "write", "::quillmere::name_pattern_changed"});
}

void QuillmereApp::build_window() {
  TclInterp& t = tcl_;
  t.call({"wm", "title", root, texts::window_title});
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

  scale_tk_parts();
  t.call({"ttk::frame", main_frame, "-padding", px(20)});
  t.call({"grid", main_frame, "-row", "0", "-column", "0", "-sticky", "nsew"});
  t.call({"grid", "columnconfigure", main_frame, "1", "-weight", "1"});
  t.call({"grid", "rowconfigure", main_frame, "5", "-weight", "1"});

  define_commands();
  build_header();
  build_path_rows();
  // The list's row shares the room with the log's while it is shown, and takes none hidden.
  track_list.build(
      [this](bool shown) {
        share_room();
        if (shown) make_room();
        set_least_size();
      },
      [this] { enable_split(); });
  label_button(track_list.all_btn, texts::choose_all);
  label_button(track_list.none_btn, texts::choose_none);
  t.call({"grid", track_list_frame, "-row", "4", "-column", "0", "-columnspan", "3", "-sticky", "nsew", "-pady", pad(0, 10)});
  t.call({"grid", "remove", track_list_frame});  // until a source is chosen
  build_log();
  build_choices();
  build_progress_and_actions();
  t.call({style, "configure", "Accent.TButton", "-font", "{Malgun Gothic} 10 bold"});

  t.call({"wm", "protocol", root, "WM_DELETE_WINDOW", "::quillmere::close"});
  bind_keys();
  size_window();
  accept_file_drops();
}

void QuillmereApp::build_header() {
  // The description stands beside the title, where a row of its own would leave most of
  // the window's width empty and take height from the list; it wraps where the window as
  // it opens has no room for it on one line.
  TclInterp& t = tcl_;
  t.call({"ttk::frame", header_frame});
  t.call({"grid", header_frame, "-row", "0", "-column", "0", "-columnspan", "3", "-sticky", "ew", "-pady", pad(0, 10)});
  t.call({"ttk::label", title_label, "-text", texts::heading, "-font", "{Malgun Gothic} 16 bold"});
  t.call({"grid", title_label, "-row", "0", "-column", "0", "-sticky", "sw"});
  t.call({"ttk::label", desc_label, "-font", "{Malgun Gothic} 9", "-text", texts::description});
  t.call({"grid", desc_label, "-row", "0", "-column", "1", "-sticky", "sw", "-padx", pad(10, 0)});
  t.call({"update", "idletasks"});
  const int room = scaled(t, root, 650) - 2 * scaled(t, root, 20) - width_of(title_label) - scaled(t, root, 10);
  t.call({desc_label, "configure", "-wraplength", std::to_string(room)});
}

void QuillmereApp::bind_keys() {
  TclInterp& t = tcl_;
  // Alt with a button's underlined letter presses it, from anywhere in the window; the split
  // button keeps its letter as the stop button.
  for (const std::string& button : {browse_file_btn, browse_dir_btn, track_list.all_btn, track_list.none_btn,
                                    open_folder_btn, one_folder_btn, split_btn, exit_btn}) {
    const std::string letter =
        t.call({"string", "index", t.call({button, "cget", "-text"}), t.call({button, "cget", "-underline"})});
    for (const std::string& key : {t.call({"string", "tolower", letter}), t.call({"string", "toupper", letter})}) {
      t.call({"bind", root, "<Alt-Key-" + key + ">", "ttk::button::activate " + button + "; break"});
    }
  }
  // Escape asks a run to stop, as the stop button does; Tk's dialogs close on it themselves.
  t.call({"bind", root, "<Escape>", "::quillmere::stop_split"});
  t.call({"focus", file_entry});
}

std::string QuillmereApp::px(int at_96_dpi) { return std::to_string(scaled(tcl_, root, at_96_dpi)); }

std::string QuillmereApp::pad(int before, int after) { return scaled_padding(tcl_, root, {before, after}); }

namespace {

// Tk's message box icons on X, drawn again at a scaling from the ones Tk drew at 96 dpi,
// which are kept aside the first time.
constexpr const char* message_box_icons_at = R"tcl(
namespace eval ::quillmere {}
proc ::quillmere::scale_message_box_icons {zoom subsample} {
  foreach icon {error information question warning} {
    set drawn ::tk::icons::$icon
    set original ::quillmere::icon_at_96_dpi_$icon
    if {$original ni [image names]} { image create photo $original; $original copy $drawn }
    $drawn blank
    $drawn configure -width 0 -height 0
    $drawn copy $original -zoom $zoom -subsample $subsample
  }
}
)tcl";

}  // namespace

void QuillmereApp::scale_tk_parts() {
  // What Tk draws in pixels that do not follow the scaling by themselves: the check box, the
  // scroll bars and the arrows of the spin box and the combo box of the clam theme, the
  // classic scroll bar and the message boxes' icons. Windows draws its own, at its own scaling.
  TclInterp& t = tcl_;
  if (t.call({"tk", "windowingsystem"}) != "x11") return;
  t.call({style, "configure", "TCheckbutton", "-indicatorsize", px(10)});
  t.call({style, "configure", "TScrollbar", "-arrowsize", px(14)});
  t.call({style, "configure", "TSpinbox", "-arrowsize", px(10)});
  t.call({style, "configure", "TCombobox", "-arrowsize", px(12)});
  t.call({"option", "add", "*Scrollbar.width", px(11)});
  t.eval(message_box_icons_at);
  const int percent = static_cast<int>(std::lround(display_scale(tcl_, root) * 100)), common = std::gcd(percent, 100);
  t.call({"::quillmere::scale_message_box_icons", std::to_string(percent / common), std::to_string(100 / common)});
}

void QuillmereApp::define_commands() {
  TclInterp& t = tcl_;
  auto define = [&](const char* name, auto action) { commands_.push_back(t.define_command(name, std::move(action))); };
  define("::quillmere::start_split", [this] { start_split(); });
  define("::quillmere::save_whole_tracks", [this] { save_whole_tracks(); });
  define("::quillmere::browse_file", [this] { browse_file(); });
  define("::quillmere::browse_directory", [this] { browse_directory(); });
  define("::quillmere::stop_split", [this] { stop_split(); });
  define("::quillmere::close", [this] { close(); });
  define("::quillmere::open_results", [this] { open_results(); });
  define("::quillmere::list_tracks", [this] {
    if (!run_holds_window()) track_list.list(sources(), false);
  });
  define("::quillmere::source_edited", TclInterp::CommandWithArguments([this](const auto&) {
           // A source typed in place of the first of several is a source of its own.
           if (!more_sources_.empty() && tcl_.get_var(file_path_var) != first_source_) {
             more_sources_.clear();
             tcl_.call({"grid", "remove", one_folder_btn});
           }
           enable_split();
           return std::string();
         }));
  define("::quillmere::share_room", [this] { share_room(); });
  define("::quillmere::pieces_changed", [this] { pieces_changed(); });
  define("::quillmere::name_pattern_changed", TclInterp::CommandWithArguments([this](const auto&) {
           track_list.name_files(tcl_.get_var(name_pattern_var));
           return std::string();
         }));
  define("::quillmere::place_window", [this] {
    const std::vector<std::string> size = tcl_.list_elements(tcl_.call({"split", tcl_.call({"wm", "geometry", root}), "x+"}));
    place_window(std::stoi(size[0]), std::stoi(size[1]));
  });
  define("::quillmere::run_in_progress",
         TclInterp::CommandWithArguments([this](const auto&) { return std::string(run_holds_window() ? "1" : "0"); }));
  // TkDND's drops: the text/uri-list as the file manager sent it (see accept_file_drops).
  define("::quillmere::drop", TclInterp::CommandWithArguments([this](const std::vector<std::string>& arguments) {
           const auto paths = arguments.empty() ? std::vector<std::string>() : local_paths_of_uri_list(arguments[0]);
           if (run_holds_window() || paths.empty()) return std::string("refuse_drop");  // the inputs are locked
           drop(paths);
           return std::string("copy");
         }));
}

void QuillmereApp::build_path_rows() {
  TclInterp& t = tcl_;
  t.set_var(file_path_var, "");
  // The destination starts as the working folder (start-up leaves one that is gone for the
  // home folder); should it be gone since, the window still opens, and the destination is
  // for the user to give.
  std::error_code no_working_folder;
  const fs::path working_folder = fs::current_path(no_working_folder);
  t.set_var(output_dir_var, no_working_folder ? "" : platform::path_to_utf8(working_folder));

  // A label, an entry that stretches, and a button that opens a chooser.
  auto path_row = [&](const char* row, const std::string& bottom_padding, const char* label_name, const char* label_text,
                      const std::string& entry, const std::string& variable, const std::string& button,
                      const char* button_text, const char* command) {
    const std::string label = child(main_frame, label_name);
    t.call({"ttk::label", label, "-text", label_text, "-font", "{Malgun Gothic} 10"});
    t.call({"grid", label, "-row", row, "-column", "0", "-sticky", "w", "-pady", bottom_padding});
    t.call({"ttk::entry", entry, "-textvariable", variable, "-font", "{Malgun Gothic} 9"});
    t.call({"grid", entry, "-row", row, "-column", "1", "-sticky", "ew", "-padx", px(10), "-pady", bottom_padding});
    t.call({"ttk::button", button, "-command", command});
    label_button(button, button_text);
    t.call({"grid", button, "-row", row, "-column", "2", "-sticky", "ew", "-pady", bottom_padding});
    for (const char* key : {"<Return>", "<KP_Enter>"}) t.call({"bind", entry, key, "::quillmere::start_split"});
  };
  path_row("2", pad(0, 10), "file_label", texts::source_label, file_entry, file_path_var, browse_file_btn,
           texts::browse_file, "::quillmere::browse_file");
  path_row("3", pad(0, 10), "output_label", texts::folder_label, output_entry, output_dir_var, browse_dir_btn,
           texts::browse_folder, "::quillmere::browse_directory");
  // A typed source is listed once the person leaves its entry; the split button follows the
  // list of what the entry says.
  t.call({"bind", file_entry, "<FocusOut>", "::quillmere::list_tracks"});
  t.call({"trace", "add", "variable", file_path_var, "write", "::quillmere::source_edited"});
}

void QuillmereApp::build_log() {
  progress_log.build(texts::log_frame);
  // Its lines start just below its label, which sets them apart already, as the list does.
  tcl_.call({log_frame, "configure", "-padding", scaled_padding(tcl_, root, {10, 5, 10, 10})});
  tcl_.call({"grid", log_frame, "-row", "5", "-column", "0", "-columnspan", "3", "-sticky", "nsew", "-pady", pad(0, 10)});
  tcl_.call({"bind", main_frame, "<Configure>", "::quillmere::share_room"});
}

void QuillmereApp::build_progress_and_actions() {
  TclInterp& t = tcl_;
  t.call({"ttk::frame", actions_frame});
  t.call({"grid", actions_frame, "-row", "7", "-column", "0", "-columnspan", "3", "-sticky", "ew"});
  // Made from left to right: Tab goes through a frame's widgets in the order they were made.
  // The way to the results of the last run, at the left.
  t.call({"ttk::button", open_folder_btn, "-command", "::quillmere::open_results"});
  label_button(open_folder_btn, texts::open_folder);
  t.call({"grid", open_folder_btn, "-row", "0", "-column", "0", "-sticky", "w"});
  t.call({open_folder_btn, "state", "disabled"});
  // The progress of a run between the buttons: its text always has room, and the bar takes
  // what the text leaves.
  t.call({"ttk::progressbar", progress_bar, "-mode", "determinate", "-maximum", "100", "-length", px(60)});
  t.call({"grid", progress_bar, "-row", "0", "-column", "1", "-sticky", "ew", "-padx", pad(10, 0)});
  t.call({"grid", "columnconfigure", actions_frame, "1", "-weight", "1"});
  t.call({"ttk::label", progress_label, "-font", "{Malgun Gothic} 9"});
  t.call({"grid", progress_label, "-row", "0", "-column", "2", "-sticky", "e", "-padx", pad(10, 10)});
  // Room for the longest text of an ordinary run, in the font as drawn at this scaling.
  t.call({"grid", "columnconfigure", actions_frame, "2", "-minsize",
          t.call({"font", "measure", "{Malgun Gothic} 9", texts::saving_room})});
  t.call({"ttk::button", split_btn, "-style", "Accent.TButton", "-command", "::quillmere::start_split"});
  label_button(split_btn, texts::split);
  t.call({"grid", split_btn, "-row", "0", "-column", "3", "-sticky", "e", "-padx", pad(0, 10)});
  t.call({"ttk::button", exit_btn, "-command", "::quillmere::close"});
  label_button(exit_btn, texts::close);
  t.call({"grid", exit_btn, "-row", "0", "-column", "4", "-sticky", "e"});
  // Return presses a focused button as Space does.
  for (const std::string& button : {browse_file_btn, browse_dir_btn, open_folder_btn, split_btn, exit_btn}) {
    for (const char* key : {"<Return>", "<KP_Enter>"}) t.call({"bind", button, key, "ttk::button::activate %W"});
  }
  // The second click of a double click on the split button would land on the stop button
  // that the first click made of it: it is not a press.
  t.call({"bind", split_btn, "<Double-Button-1>", "if {[::quillmere::run_in_progress]} break"});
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
      // A menu is a window of its own, which TkDND would show to take drops.
      if (t.call({"winfo", "class", widget}) == "Menu") continue;
      t.call({"tkdnd::drop_target", "register", widget, "DND_Files"});
      t.call({"bind", widget, "<<Drop:DND_Files>>", "::quillmere::drop %D"});
    }
  } catch (const TclError&) {
    // Without TkDND, drops come only where the platform hands them over itself (Windows);
    // elsewhere the window works as before, only without drops.
    file_drops_ = std::make_unique<platform::FileDrops>(t.call({"winfo", "id", root}),
                                                        [this](const std::vector<std::string>& paths) {
                                                          if (!run_holds_window()) drop(paths);
                                                        });
  }
}

void QuillmereApp::close() {
  if (state_ == RunState::idle) return tcl_.stop_event_loop();
  if (state_ == RunState::asking && asked_from_ == RunState::ending) {
    move_to(RunState::idle);  // no to saving the whole tracks of a broken source
    return tcl_.stop_event_loop();
  }
  // The close box pressed again while the question is open, or while the run's end is shown.
  if (state_ == RunState::asking || state_ == RunState::ending) return;
  move_to(RunState::asking);
  if (ask("warning", texts::warning_title, texts::close_during_run)) close_with_run_ = true;
  // The run ended while the question was open; else it goes on, and a yes stops it: the
  // window goes on answering until the run has stopped and removed its unfinished file.
  if (!run_) return tell(end_run());
  move_to(asked_from_);
  if (close_with_run_) stop_split();
}

void QuillmereApp::open_results() {
  std::error_code ignored;
  const fs::path folder = fs::absolute(results_folder_, ignored);
  // The file manager may answer late, from another thread: the box is shown by the
  // window's own thread, if the window is still there.
  open_in_file_manager(folder, [post = tcl_.main_thread_post(), window = std::weak_ptr<void>(alive_), this,
                                shown = platform::path_to_utf8(folder)] {
    post([window, this, shown] {
      if (window.lock()) show_error(texts::no_file_manager(shown));
    });
  });
}

void QuillmereApp::browse_file() {
  // Tk on X matches the extensions as written, and GPS programs write .GPX as well.
  choose_files(tcl_.list_elements(tcl_.call({"tk_getOpenFile", "-title", texts::file_chooser_title, "-multiple", "1",
                                             "-filetypes", "{{GPX Files} {.gpx .GPX}} {{All Files} {*.*}}"})));
}

void QuillmereApp::browse_directory() {
  choose_directory(tcl_.call({"tk_chooseDirectory", "-title", texts::folder_chooser_title, "-initialdir",
                              tcl_.get_var(output_dir_var)}));
}

void QuillmereApp::drop(const std::vector<std::string>& paths) {
  std::vector<std::string> files, folders;
  for (const std::string& path : paths) {
    std::error_code ignored;
    (fs::is_directory(platform::path_from_utf8(path), ignored) ? folders : files).push_back(path);
  }
  choose_files(files);
  // After the files, which move the destination to their folder: a folder dropped with them
  // is where they go.
  if (!folders.empty()) choose_directory(folders.front());
}

void QuillmereApp::open_files(const std::vector<std::string>& paths) {
  std::vector<std::string> whole;
  for (const std::string& path : paths) {
    std::error_code ignored;
    whole.push_back(platform::path_to_utf8(fs::absolute(platform::path_from_utf8(path), ignored)));
  }
  drop(whole);
}

void QuillmereApp::choose_files(const std::vector<std::string>& chosen) {
  std::vector<std::string> shown;
  for (const std::string& path : chosen) {
    std::string file = platform::path_to_utf8(normalize(path));
    // A file chosen twice is split once.
    if (!path.empty() && std::find(shown.begin(), shown.end(), file) == shown.end()) shown.push_back(std::move(file));
  }
  if (shown.empty()) return;
  first_source_ = shown.front();
  more_sources_.assign(shown.begin() + 1, shown.end());
  tcl_.set_var(file_path_var, first_source_);
  tcl_.set_var(output_dir_var, platform::path_to_utf8(normalize(first_source_).parent_path()));
  for (const std::string& file : shown) progress_log.append(texts::file_chosen(file));
  if (more_sources_.empty()) tcl_.call({"grid", "remove", one_folder_btn});
  else tcl_.call({"grid", one_folder_btn});
  show_progress(0, "");  // how the last run ended is of other sources
  track_list.list(shown, true);
}

void QuillmereApp::choose_directory(const std::string& chosen) {
  if (chosen.empty()) return;
  const std::string shown = platform::path_to_utf8(normalize(chosen));
  tcl_.set_var(output_dir_var, shown);
  progress_log.append(texts::folder_chosen(shown));
}
