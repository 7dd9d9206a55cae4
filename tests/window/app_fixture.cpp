/*
 * Builds the application in a Tcl interpreter whose modal dialogs are replaced, drives it through
 * its widgets and reads back what it shows. Tests set paths and press the button through
 * start_run(), then handle events until the run ends or reaches the point chosen with pause_run().
 * What happened is read from the Tcl dictionary of dialog calls, the log widget, the track list
 * and the recorded callbacks. The pause flags are atomic because the run's hook and the window's
 * thread share them. SetUp() must put the dialogs in place before the application is built, and
 * TearDown() releases things in the opposite direction.
 */
#include "app_fixture.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string_view>
#include <thread>

#ifdef __linux__
#include <sys/mount.h>
#endif

#include "platform/desktop.h"
#include "platform/files.h"
#include "temporary_folder.h"
#include "xml/prefix_registry.h"
#include "xml_compare.h"

namespace fs = std::filesystem;

namespace {

// Stand-ins for the modal dialogs: each records its arguments and answers at once.
constexpr const char* fake_dialogs = R"tcl(
namespace eval ::test { variable calls [dict create] answers [dict create] }
proc ::test::record {command arguments} {
  dict lappend ::test::calls $command $arguments
  if {[dict exists $::test::answers $command]} { return [dict get $::test::answers $command] }
  return ""
}
proc tk_messageBox {args} {
  set answer [::test::record tk_messageBox $args]
  if {$answer eq ""} { return ok }
  return $answer
}
proc tk_getOpenFile {args} { ::test::record tk_getOpenFile $args }
proc tk_chooseDirectory {args} { ::test::record tk_chooseDirectory $args }
)tcl";

// Tcl itself takes the list apart, so elements with spaces or braces, such as paths and messages,
// come out whole and unquoted.
std::vector<std::string> split_list(TclInterp& tcl, const std::string& list) {
  std::vector<std::string> items;
  int count = std::stoi(tcl.call({"llength", list}));
  for (int i = 0; i < count; ++i) items.push_back(tcl.call({"lindex", list, std::to_string(i)}));
  return items;
}

}  // namespace

void AppTest::SetUp() {
  temp = new_temporary_folder("quillmere-test-");
  xml::prefix_registry() = xml::PrefixRegistry();  // each test starts as a fresh program would
  tcl = std::make_unique<TclInterp>();
  tcl->eval(fake_dialogs);
  // 0 makes build_app() leave the scaling alone; 1.0 makes sizes the same on every display.
  build_app(keep_system_scaling ? 0 : 1.0);
}

void AppTest::build_app(double display_scale) {
  // On a rebuild the old application goes first, while its widgets still exist, and then whatever
  // is left under "." is destroyed so that the new one can use the same window.
  if (app) {
    app.reset();
    tcl->eval("foreach w [winfo children .] { destroy $w }");
  }
  // A display at `display_scale` times 96 dpi, whatever the X server says of its own.
  if (display_scale > 0) tcl->call({"tk", "scaling", std::to_string(display_scale * 96 / 72)});
  app = std::make_unique<QuillmereApp>(*tcl, ".");
  // The callbacks are replaced after construction, so nothing reaches the real file manager or
  // task bar; the tests look at the recorded calls instead.
  app->open_in_file_manager = [this](const fs::path& folder, const std::function<void()>&) {
    opened_folders.push_back(folder);
  };
  app->show_on_taskbar = [this](platform::TaskbarState state, std::optional<int> percent) {
    // The number of boxes so far lets a test tell whether a state was shown before or after a
    // message box.
    taskbar_shown.push_back({state, percent, boxes().size()});
  };
}

void AppTest::TearDown() {
#ifdef __linux__
  // Last mounted, first unmounted, since a later mount may lie inside an earlier one. This comes
  // before the folder is removed, as a mount point in use cannot be deleted.
  for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it) umount(it->c_str());
#endif
  // The application was given a reference to the interpreter, so it has to go first.
  app.reset();
  tcl.reset();
  std::error_code ignored;
  fs::remove_all(temp, ignored);
}

void AppTest::run_split(const std::string& source, const std::string& destination) {
  start_run(source, destination);
  wait_for_run();
}

void AppTest::start_run(const std::string& source, const std::string& destination) {
  tcl->set_var(app->file_path_var, source);
  tcl->set_var(app->output_dir_var, destination);
  // Tk's invoke runs the button's command as a press would, and does nothing while the button is
  // disabled.
  tcl->call({app->split_btn, "invoke"});
}

void AppTest::wait_for_run() {
  while (app->run_in_progress()) tcl->handle_one_event();
}

// Call it before start_run(), since it resets both flags and installs the hook the run will call.
// With copying true and buffer 3, calls made during the check return at once, as do the first two
// of the copy, and the third holds the run. The count lives in the lambda, hence mutable, and the
// wake function is made here, on the window's thread.
void AppTest::pause_run(bool copying, int buffer) {
  run_paused_ = run_resumed_ = false;
  app->between_chunks_of_run = [this, copying, buffer, seen = 0, wake = tcl->main_thread_post()](
                                   const RunChannel& run, bool now_copying) mutable {
    // Once run_paused_ is set it stays set, so a resumed run is not held again at later buffers.
    if (now_copying != copying || run_paused_ || ++seen < buffer) return;
    // Set before the wake: in the other order the window could look, find it still false and go
    // back to waiting.
    run_paused_ = true;
    wake([] {});  // the window's thread may be waiting for an event to look again
    while (!run_resumed_ && !run.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
}

void AppTest::wait_until_paused() {
  while (!run_paused_) tcl->handle_one_event();
  // The run posted its log's header before it reached any buffer; the window shows it.
  while (log_texts().empty() || log_texts()[0] != "작업을 시작합니다...") tcl->handle_one_event();
}

std::string AppTest::mount_tmpfs(const fs::path& folder, const char* options) {
  fs::create_directories(folder);
#ifdef __linux__
  if (mount("tmpfs", folder.c_str(), "tmpfs", 0, options) != 0) {
    return std::string("cannot mount a file system here (needs root): ") + std::strerror(errno);
  }
  // Noted only after a successful mount, so that TearDown() unmounts nothing that was never
  // mounted.
  mounts_.push_back(folder);
  return "";
#else
  (void)options;
  return "mounting a small file system is done on Linux only";
#endif
}

// Walks the log and the source's tracks side by side. A failure line uses up a track without a
// comparison, so if the first track failed and the second was written, the success line is
// compared with parts.tracks[1].
void AppTest::expect_written_files_match(const fs::path& source, const fs::path& out, bool every_track_reported) {
  const xml::ElementTree tree = parse_tree_file(source);
  const SourceParts parts = find_source_parts(tree);
  const std::string success = " 성공: ", saved = " 저장됨", failure = " 실패: ";
  std::size_t track = 0;
  for (const std::string& line : log_texts()) {
    if (line.rfind(failure, 0) == 0) ++track;
    if (line.rfind(success, 0) != 0) continue;
    // Keeps what lies between the prefix and the suffix, counted in UTF-8 bytes: for "b.gpx" the
    // line has 24, less 9 and 10, which leaves 5.
    const std::string written = line.substr(success.size(), line.size() - success.size() - saved.size());
    // Stops at a success line beyond the last track, which would otherwise index past the end.
    ASSERT_LT(track, parts.tracks.size());
    EXPECT_TRUE(same_tree(expected_output(tree, parts.metadata, parts.tracks[track]), parse_tree_file(out / fs::u8path(written))))
        << written;
    ++track;
  }
  if (every_track_reported) {
    EXPECT_EQ(track, parts.tracks.size());
  }
}

std::vector<std::string> AppTest::files_logged_written() {
  const std::string success = " 성공: ", saved = " 저장됨";
  std::vector<std::string> written;
  for (const std::string& line : log_texts()) {
    if (line.rfind(success, 0) == 0) written.push_back(line.substr(success.size(), line.size() - success.size() - saved.size()));
  }
  return written;
}

std::vector<std::vector<std::string>> AppTest::dialog_calls(const char* command) {
  std::vector<std::vector<std::string>> calls;
  std::string all = tcl->eval("set ::test::calls");
  // Looked up first because dict get raises a Tcl error for a missing key, and a dialog that was
  // never called has none.
  if (tcl->call({"dict", "exists", all, command}) != "1") return calls;
  // The value is a list of calls, each itself a list of arguments, so it is split twice.
  for (const std::string& call : split_list(*tcl, tcl->call({"dict", "get", all, command}))) {
    calls.push_back(split_list(*tcl, call));
  }
  return calls;
}

std::string AppTest::rows_in_view() {
  std::string positions;
  for (const std::string& item : tcl->list_elements(tcl->call({app->track_list.tree, "children", ""}))) {
    positions += (positions.empty() ? "" : " ") + tcl->call({app->track_list.tree, "set", item, "position"});
  }
  return positions;
}

int AppTest::rows_whole_in_view() {
  const std::string& tree = app->track_list.tree;
  // Lets Tk finish pending layout, so that the height and the boxes below are current.
  tcl->call({"update", "idletasks"});
  const int height = std::stoi(tcl->call({"winfo", "height", tree}));
  int whole = 0;
  for (const std::string& item : tcl->list_elements(tcl->call({tree, "children", ""}))) {
    const std::vector<std::string> box = tcl->list_elements(tcl->call({tree, "bbox", item}));
    // bbox gives x, y, width and height, or nothing for a row scrolled out of view. In a tree 100
    // pixels high, a row at y 80 with height 20 counts, while one at y 90 is cut off and does not.
    whole += box.size() == 4 && std::stoi(box[1]) + std::stoi(box[3]) <= height;
  }
  return whole;
}

void AppTest::click_row(int position, const std::string& column, const std::string& modifier) {
  const std::string& tree = app->track_list.tree;
  // Positions count from 1, as the person reads them, while item_showing() takes an index from 0.
  const std::optional<std::string> item = app->track_list.item_showing(static_cast<std::size_t>(position - 1));
  ASSERT_TRUE(item) << "row " << position << " is not shown";
  tcl->call({"update", "idletasks"});
  const std::vector<std::string> box = tcl->list_elements(tcl->call({tree, "bbox", *item, column}));
  ASSERT_EQ(box.size(), 4u);
  // Two pixels inside the cell's top left corner, so that the click lands in this row and column
  // and not on a border.
  const std::string x = std::to_string(std::stoi(box[0]) + 2), y = std::to_string(std::stoi(box[1]) + 2);
  tcl->call({"event", "generate", tree, "<" + modifier + "ButtonPress-1>", "-x", x, "-y", y});
  tcl->call({"event", "generate", tree, "<" + modifier + "ButtonRelease-1>", "-x", x, "-y", y});
}

bool AppTest::shown(const std::string& widget) {
  tcl->call({"update", "idletasks"});
  return tcl->call({"winfo", "ismapped", widget}) == "1";
}

void AppTest::answer_dialog(const char* command, const std::string& answer) {
  // A single path is wrapped in a list, since "a b.gpx" given as it stands would be read as two
  // files. An empty answer stays empty, as when the person cancels. An answer remains in force for
  // later calls until another replaces it.
  if (std::string_view(command) == "tk_getOpenFile" && !answer.empty()) return answer_file_dialog({answer});
  tcl->call({"dict", "set", "::test::answers", command, answer});
}

void AppTest::answer_file_dialog(const std::vector<std::string>& files) {
  std::vector<std::string_view> words = {"list"};
  words.insert(words.end(), files.begin(), files.end());
  // Tcl's list command does the quoting, so paths with spaces or braces stay single elements.
  tcl->call({"dict", "set", "::test::answers", "tk_getOpenFile", tcl->call(words)});
}

void AppTest::wait_for_log() {
  while (app->progress_log.has_waiting_lines()) tcl->handle_one_event();
  tcl->call({"update"});
}

bool AppTest::loop_ends_with_the_run(const std::string& close) {
  bool went_on = false;
  std::unique_ptr<TclTimer> watch;
  // Looks again at every turn of the loop, for as long as a run is left.
  std::function<void()> look = [&] {
    // Setting the timer again gives a look in each turn without blocking the run's own events.
    if (app->run_in_progress()) {
      watch = tcl->after(std::chrono::milliseconds(0), look);
      return;
    }
    // Reached only if the loop made another turn with no run left; a loop that ended in time never
    // gets here and the result is true.
    went_on = true;
    tcl->stop_event_loop();
  };
  const TclCommand closing = tcl->define_command("::test::close", [&] {
    tcl->eval(close);
    resume_run();
    // A timer made by a timer's action waits for the loop's next turn.
    watch = tcl->after(std::chrono::milliseconds(0), look);
  });
  // Scheduled and not called directly, so that the script runs inside the loop, where ending the
  // loop has an effect.
  tcl->call({"after", "0", "::test::close"});
  tcl->run_event_loop();
  watch.reset();
  return !went_on;
}

std::vector<MessageBox> AppTest::boxes() {
  std::vector<MessageBox> shown;
  for (const auto& words : dialog_calls("tk_messageBox")) {
    MessageBox box;
    // The words are pairs of option and value, and options other than these three are passed over.
    // The bound i + 1 keeps a last word without a value from being read past the end.
    for (std::size_t i = 0; i + 1 < words.size(); i += 2) {
      if (words[i] == "-icon") box.icon = words[i + 1];
      if (words[i] == "-title") box.title = words[i + 1];
      if (words[i] == "-message") box.message = words[i + 1];
    }
    shown.push_back(box);
  }
  return shown;
}

std::vector<LogLine> AppTest::log_lines() {
  std::vector<LogLine> lines;
  int count = std::stoi(tcl->call({app->log_area, "count", "-lines", "1.0", "end"}));
  // Tk keeps a line break of its own at the end of a text, so the last line counted is an empty
  // one: with two lines logged the count is 3 and i stops at 2.
  for (int i = 1; i < count; ++i) {
    std::string line = std::to_string(i);
    std::string tags = tcl->call({app->log_area, "tag", "names", line + ".end"});
    lines.push_back({tcl->call({app->log_area, "get", line + ".0", line + ".end"}), tags});
  }
  return lines;
}

std::vector<std::string> AppTest::log_texts(std::size_t first) {
  std::vector<std::string> texts;
  std::vector<LogLine> lines = log_lines();
  for (std::size_t i = first; i < lines.size(); ++i) texts.push_back(lines[i].text);
  return texts;
}

int AppTest::log_lines_shown() {
  auto number = [&](std::initializer_list<std::string_view> words) { return std::stoi(tcl->call(words)); };
  const std::string& area = app->log_area;
  // Border, focus highlight and padding are there at both top and bottom, hence twice. With 1, 1
  // and 3 the frame is 10; a height of 210 and lines of 16 then give 200 / 16 = 12, the part of a
  // line being dropped.
  const int frame =
      2 * (number({area, "cget", "-borderwidth"}) + number({area, "cget", "-highlightthickness"}) + number({area, "cget", "-pady"}));
  return (number({"winfo", "height", area}) - frame) /
         number({"font", "metrics", tcl->call({area, "cget", "-font"}), "-displayof", area, "-linespace"});
}

std::string with_native_line_breaks(const std::string& text) {
  std::string native;
  for (char c : text) {
    // Only line feeds are replaced, and a carriage return already in the text is kept, so the text
    // given should have bare "\n".
    if (c == '\n') {
      native += platform::native_line_break;
    } else {
      native += c;
    }
  }
  return native;
}

