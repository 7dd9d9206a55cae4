/*
 * Presses the window's file and folder buttons and checks the options each dialog is opened with
 * and what the window does with the answer. The fixture stands in for Tk's dialogs: dialog_calls
 * returns the arguments recorded for each opening, and answer_dialog sets what a dialog returns.
 * The results are read from the path variables, the entry and the log. One test passes the
 * recorded options on to Tk's real dialogs to read the texts they show, and the last follows a
 * chosen path through a whole run.
 */
#include "app_fixture.h"

using ChoosersTest = AppTest;

TEST_F(ChoosersTest, OpenTheStandardDialogsWithTheirTitlesAndFilters) {
  // The spaces at both ends have to reach -initialdir untouched, so the typed text is passed on
  // without trimming.
  tcl->set_var(app->output_dir_var, " /typed dir/ ");
  tcl->call({app->browse_file_btn, "invoke"});
  tcl->call({app->browse_dir_btn, "invoke"});
  ASSERT_EQ(dialog_calls("tk_getOpenFile").size(), 1u);
  EXPECT_EQ(dialog_calls("tk_getOpenFile")[0],
            (std::vector<std::string>{"-title", "GPX 파일 선택", "-multiple", "1", "-filetypes",
                                      "{{GPX Files} {.gpx .GPX}} {{All Files} {*.*}}"}));
  // Index 5 is the value after -filetypes. Tcl itself takes it apart here, which shows that the
  // braces form a proper list: element 1 is the "All Files" pair and its element 1 is the pattern.
  EXPECT_EQ(tcl->call({"lindex", dialog_calls("tk_getOpenFile")[0][5], "1", "1"}), "*.*");
  ASSERT_EQ(dialog_calls("tk_chooseDirectory").size(), 1u);
  EXPECT_EQ(dialog_calls("tk_chooseDirectory")[0],
            (std::vector<std::string>{"-title", "저장할 폴더 선택", "-initialdir", " /typed dir/ "}));
  // Cancelled: nothing changes and nothing is logged.
  EXPECT_EQ(tcl->get_var(app->file_path_var), "");
  EXPECT_EQ(tcl->get_var(app->output_dir_var), " /typed dir/ ");
  EXPECT_TRUE(log_lines().empty());
}

namespace {

// What the dialogs answer and what the window makes of it: Tk's dialogs on Windows answer
// with forward slashes, and the entries show Windows' own separators.
struct ChooserPaths {
  // Each *_shown field is what the window must make of the answer of the same name. file_folder is
  // the output folder expected after choosing file, and root the one expected after choosing
  // file_at_root.
  std::string folder, folder_shown, file, file_shown, file_folder, odd_folder, odd_folder_shown, file_at_root,
      root;
};
#ifdef _WIN32
// In the first path the doubled slash shrinks to one, "." goes, "2026/.." cancels out and the last
// slash is dropped, which leaves C:\data\rides\2025.
const ChooserPaths paths = {"C:/data//rides/./2026/../2025/", "C:\\data\\rides\\2025",
                            "C:/Users/me/../산책 [1] {a} $b 💥.gpx", "C:\\Users\\산책 [1] {a} $b 💥.gpx", "C:\\Users",
                            "C:/tmp/[exec touch pwned]", "C:\\tmp\\[exec touch pwned]", "C:/root.gpx", "C:\\"};
#else
// A backslash is an ordinary character in names here, so "\c" has to survive, while "me/.." still
// cancels out to /home.
const ChooserPaths paths = {"/data//rides/./2026/../2025/", "/data/rides/2025",
                            "/home/me/../산책 [1] {a} $b \\c 💥.gpx", "/home/산책 [1] {a} $b \\c 💥.gpx", "/home",
                            "/tmp/[exec touch pwned]", "/tmp/[exec touch pwned]", "/root.gpx", "/"};
#endif

}  // namespace

// The four choices build on one another: each starts from the output folder the one before it
// left, so their order matters to the checks at the end.
TEST_F(ChoosersTest, ChoicesAreNormalisedShownAndLogged) {
  answer_dialog("tk_chooseDirectory", paths.folder);
  tcl->call({app->browse_dir_btn, "invoke"});
  EXPECT_EQ(tcl->get_var(app->output_dir_var), paths.folder_shown);

  answer_dialog("tk_getOpenFile", paths.file);
  tcl->call({app->browse_file_btn, "invoke"});
  EXPECT_EQ(tcl->get_var(app->file_path_var), paths.file_shown);
  EXPECT_EQ(tcl->call({app->file_entry, "get"}), paths.file_shown);
  // Choosing a file also moves the output folder to the file's own, replacing the folder chosen
  // just before.
  EXPECT_EQ(tcl->get_var(app->output_dir_var), paths.file_folder);

  answer_dialog("tk_chooseDirectory", paths.odd_folder);
  tcl->call({app->browse_dir_btn, "invoke"});
  EXPECT_EQ(tcl->get_var(app->output_dir_var), paths.odd_folder_shown);

  // The parent of a file at the root is the root itself, which keeps its separator where other
  // folders lose theirs.
  answer_dialog("tk_getOpenFile", paths.file_at_root);
  tcl->call({app->browse_file_btn, "invoke"});
  EXPECT_EQ(tcl->get_var(app->output_dir_var), paths.root);

  wait_for_log();
  // Four choices give four lines: the folder change that comes with a file is not logged
  // separately.
  EXPECT_EQ(log_texts(), (std::vector<std::string>{"저장 폴더 변경됨: " + paths.folder_shown,
                                                   "선택된 파일: " + paths.file_shown,
                                                   "저장 폴더 변경됨: " + paths.odd_folder_shown,
                                                   "선택된 파일: " + paths.root + "root.gpx"}));
  // Had Tcl evaluated the brackets in odd_folder, touch would have left this file in the working
  // directory.
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  EXPECT_EQ(dialog_calls("tk_chooseDirectory")[1][3], paths.file_folder);  // the second folder dialog starts at the file's folder
}

#ifndef _WIN32
namespace {

// Opens one of Tk's own dialogs, which the fixture replaces, for real: a timer, the first
// event its wait takes, reads the texts of its widgets (then the names of the files it lists)
// and closes it as Escape does.
constexpr const char* texts_of_tk_dialog = R"tcl(
proc ::test::texts_of_dialog {args} {
  after 0 ::test::read_and_close_dialog
  uplevel #0 $args
  return $::test::dialog_texts
}
proc ::test::read_and_close_dialog {} {
  set dialog [grab current]
  set ::test::dialog_texts {}
  set widgets [list $dialog]
  while {[llength $widgets]} {
    set widgets [lassign $widgets widget]
    if {![catch {$widget cget -text} text] && $text ne ""} { lappend ::test::dialog_texts $text }
    lappend widgets {*}[winfo children $widget]
    if {[winfo class $widget] eq "Canvas"} {
      foreach item [$widget find withtag text] { lappend listed [$widget itemcget $item -text] }
    }
  }
  if {[info exists listed]} { lappend ::test::dialog_texts {*}[lsort $listed] }
  uplevel #0 [bind $dialog <Escape>]
}
)tcl";

}  // namespace

TEST_F(ChoosersTest, TkOwnDialogsSpeakKoreanAndKeepTheProgramsFileTypes) {
  tcl->eval(texts_of_tk_dialog);
  using Texts = std::vector<std::string>;
  // Takes the dialog by value because the string_views handed to Tcl point into its strings, which
  // must live until the call returns.
  auto texts_of = [&](std::vector<std::string> dialog) {
    dialog.insert(dialog.begin(), "::test::texts_of_dialog");
    return tcl->list_elements(tcl->call(std::vector<std::string_view>(dialog.begin(), dialog.end())));
  };
  // The widgets are read level by level from the top, so the message comes before the buttons
  // below it.
  EXPECT_EQ(texts_of({"::tk::MessageBox", "-type", "yesno", "-message", "?"}), (Texts{"?", "예(Y)", "아니요(N)"}));
  EXPECT_EQ(texts_of({"::tk::MessageBox", "-type", "ok", "-message", "?"}), (Texts{"?", "확인"}));
  // The choosers as the window opens them.
  const std::string folder = temp.u8string();  // shown in the folder menu of both
  // c.txt must be absent from the texts below, since the first file type takes in *.gpx and *.GPX
  // only.
  for (const char* name : {"b.gpx", "A.GPX", "c.txt"}) write_file(temp / name, "");
  tcl->set_var(app->output_dir_var, folder);
  // These presses reach the fixture's replacements and serve only to record the options, which are
  // then replayed on the real dialogs.
  tcl->call({app->browse_file_btn, "invoke"});
  tcl->call({app->browse_dir_btn, "invoke"});
  Texts file_chooser = dialog_calls("tk_getOpenFile").at(0), folder_chooser = dialog_calls("tk_chooseDirectory").at(0);
  // The file button passes no -initialdir, so one is added to make the dialog list the three
  // files. The folder button already passes the output folder.
  file_chooser.insert(file_chooser.begin(), {"::tk::dialog::file::", "open", "-initialdir", folder});
  folder_chooser.insert(folder_chooser.begin(), "::tk::dialog::file::chooseDir::");
  EXPECT_EQ(texts_of(file_chooser), (Texts{"폴더(D):", folder, "파일 이름(N):", "파일 형식(T):", "GPX Files (*.gpx,*.GPX)",
                                           "숨김 파일과 폴더 표시(H)", "열기(O)", "취소", "A.GPX", "b.gpx"}));
  EXPECT_EQ(texts_of(folder_chooser), (Texts{"폴더(D):", folder, "선택(S):", "숨김 폴더 표시(H)", "확인", "취소"}));
}
#endif

#ifndef _WIN32  // Windows names cannot end in a space
TEST_F(ChoosersTest, AChosenPathIsSplitAsItStandsEvenWithASpaceAtItsEnd) {
  // The folder "GPS " and, in it, "rides.gpx " beside a "rides.gpx" that is another file.
  const std::filesystem::path folder = temp / "GPS ";
  std::filesystem::create_directory(folder);
  write_file(folder / "rides.gpx ",
             "<gpx xmlns='http://www.topografix.com/GPX/1/1'><trk><name>A</name></trk><trk><name>B</name></trk></gpx>");
  // If the space were trimmed from the path, the run would read this file, which is not XML, and
  // no track would be written.
  write_file(folder / "rides.gpx", "not the chosen file");
  answer_dialog("tk_getOpenFile", (folder / "rides.gpx ").string());
  tcl->call({app->browse_file_btn, "invoke"});
  tcl->call({app->split_btn, "invoke"});
  wait_for_run();
  EXPECT_EQ(files_in(folder), (std::vector<std::string>{"A.gpx", "B.gpx", "rides.gpx", "rides.gpx "}));
  // A trimmed output folder would have been created here, beside the real one.
  EXPECT_FALSE(std::filesystem::exists(temp / "GPS"));
  wait_for_log();
  EXPECT_EQ(log_texts()[1], "대상 파일: " + (folder / "rides.gpx ").string());
  EXPECT_EQ(log_texts()[2], "저장 폴더: " + folder.string());
}
#endif
