#include "QuillmereApp.h"

#include <filesystem>
#include <system_error>

#include "platform.h"
#include "text.h"

namespace fs = std::filesystem;

namespace {

constexpr auto log_redraw_interval = std::chrono::milliseconds(30);
constexpr auto window_paint_interval = std::chrono::milliseconds(100);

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
      split_btn(child(actions_frame, "split_btn")),
      exit_btn(child(actions_frame, "exit_btn")),
      tcl_(tcl) {
  build_window();
}

void QuillmereApp::build_window() {
  TclInterp& t = tcl_;
  t.call({"wm", "title", root, "Quillmere (퀼미어)"});
  t.call({"wm", "geometry", root, "650x550"});
  t.call({"wm", "minsize", root, "600", "500"});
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
  t.define_command("::quillmere::exit", [this] { tcl_.stop_event_loop(); });
  t.define_command("::quillmere::show_log_end", [this] {
    if (!waiting_lines_.empty()) show_log_end();
  });
  t.set_var(file_path_var, "");
  t.set_var(output_dir_var, platform::path_to_utf8(fs::current_path()));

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

  t.call({"ttk::labelframe", log_frame, "-text", " 진행 상황 ", "-padding", "10"});
  t.call({"grid", log_frame, "-row", "4", "-column", "0", "-columnspan", "3", "-sticky", "nsew", "-pady", "0 20"});
  // The log is a classic text with its scroll bar, packed together in a classic frame.
  const std::string log_box = child(log_frame, "log_box");
  const std::string log_scroll = child(log_box, "scroll");
  t.call({"frame", log_box});
  t.call({"scrollbar", log_scroll, "-orient", "vertical", "-command", log_area + " yview"});
  t.call({"text", log_area, "-wrap", "word", "-height", "12", "-font", "Consolas 9", "-yscrollcommand",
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

  t.call({"ttk::frame", actions_frame});
  t.call({"grid", actions_frame, "-row", "5", "-column", "0", "-columnspan", "3", "-sticky", "ew"});
  t.call({"grid", "columnconfigure", actions_frame, "0", "-weight", "1"});
  t.call({"ttk::button", split_btn, "-text", "트랙 분리 실행", "-style", "Accent.TButton", "-command",
          "::quillmere::start_split"});
  t.call({"grid", split_btn, "-row", "0", "-column", "1", "-sticky", "e", "-padx", "0 10"});
  t.call({"ttk::button", exit_btn, "-text", "닫기", "-command", "::quillmere::exit"});
  t.call({"grid", exit_btn, "-row", "0", "-column", "2", "-sticky", "e"});

  t.call({style, "configure", "Accent.TButton", "-font", "{Malgun Gothic} 10 bold"});
}

void QuillmereApp::log(std::string_view message, const char* tag) {
  const bool first_waiting = waiting_lines_.empty();
  if (first_waiting || waiting_lines_.back().tag != tag) waiting_lines_.push_back({{}, tag});
  waiting_lines_.back().text.append(message).push_back('\n');
  if (Clock::now() - log_shown_at_ >= log_redraw_interval) {
    show_log_end();
  } else if (first_waiting) {
    // During a run keep_window_painted() shows them; between runs the event loop does.
    tcl_.call({"after", "30", "::quillmere::show_log_end"});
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
  log_shown_at_ = window_painted_at_ = Clock::now();
}

void QuillmereApp::keep_window_painted() {
  const Clock::time_point now = Clock::now();
  if (!waiting_lines_.empty() && now - log_shown_at_ >= log_redraw_interval) {
    show_log_end();
  } else if (now - window_painted_at_ >= window_paint_interval) {
    tcl_.call({"update", "idletasks"});
    window_painted_at_ = now;
  }
}

void QuillmereApp::show_message(const char* icon, const char* title, std::string_view text) {
  if (!waiting_lines_.empty()) show_log_end();
  tcl_.call({"tk_messageBox", "-icon", icon, "-title", title, "-message", text, "-type", "ok"});
}

void QuillmereApp::start_split() {
  const std::string file_path(text::trim_white_space(tcl_.get_var(file_path_var)));
  const std::string output_dir(text::trim_white_space(tcl_.get_var(output_dir_var)));
  std::error_code status_error;
  if (file_path.empty()) return show_error("분리할 원본 GPX 파일을 선택해주세요.");
  if (!fs::exists(platform::path_from_utf8(file_path), status_error)) {
    return show_error("선택한 파일이 존재하지 않습니다:\n" + file_path);
  }
  if (output_dir.empty()) return show_error("저장할 폴더를 지정해주세요.");
  const fs::path output_path = platform::path_from_utf8(output_dir);
  if (!fs::exists(output_path, status_error)) {
    std::error_code create_error;
    fs::create_directories(output_path, create_error);
    if (create_error) return show_error("저장 폴더를 생성할 수 없습니다:\n" + create_error.message());
  }

  clear_log();
  log("작업을 시작합니다...");
  log("대상 파일: " + file_path);
  log("저장 폴더: " + output_dir + "\n");

  // The split button comes back however the run ends.
  struct ReenableSplitButton {
    TclInterp& tcl;
    const std::string& button;
    ~ReenableSplitButton() {
      try {
        tcl.call({button, "state", "!disabled"});
      } catch (const TclError&) {
        // The window is gone: there is no button left to enable.
      }
    }
  } reenable{tcl_, split_btn};
  tcl_.call({split_btn, "state", "disabled"});

  try {
    perform_split(file_path, output_dir);
  } catch (const std::exception& e) {
    log(std::string("작업 도중 치명적인 오류가 발생했습니다: ") + e.what(), "error");
    show_error(std::string("트랙 분리 실패: ") + e.what());
  } catch (...) {
    log("작업 도중 치명적인 오류가 발생했습니다: unknown failure", "error");
    show_error("트랙 분리 실패: unknown failure");
  }
}

void QuillmereApp::browse_file() {
  const std::string chosen = tcl_.call({"tk_getOpenFile", "-title", "GPX 파일 선택", "-filetypes",
                                        "{{GPX Files} {*.gpx}} {{All Files} {*.*}}"});
  if (chosen.empty()) return;
  const fs::path path = normalize(chosen);
  const std::string shown = platform::path_to_utf8(path);
  tcl_.set_var(file_path_var, shown);
  tcl_.set_var(output_dir_var, platform::path_to_utf8(path.parent_path()));
  log("선택된 파일: " + shown);
}

void QuillmereApp::browse_directory() {
  const std::string chosen = tcl_.call({"tk_chooseDirectory", "-title", "저장할 폴더 선택", "-initialdir",
                                        tcl_.get_var(output_dir_var)});
  if (chosen.empty()) return;
  const std::string shown = platform::path_to_utf8(normalize(chosen));
  tcl_.set_var(output_dir_var, shown);
  log("저장 폴더 변경됨: " + shown);
}
