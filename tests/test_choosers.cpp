/*
 * Presses the two browse buttons and checks what each dialog is asked and what its answer does to
 * the entries and the log. A test sets an answer with answer_dialog before the press and reads the
 * recorded arguments with dialog_calls; with no answer set, the dialog counts as cancelled. The
 * choices in the second test build on each other, so their order matters.
 */
#include "app_fixture.h"

using ChoosersTest = AppTest;

TEST_F(ChoosersTest, OpenTheStandardDialogsWithTheirTitlesAndFilters) {
  // The spaces at both ends show that a typed folder reaches the dialog, and stays in the entry,
  // untrimmed.
  tcl->set_var(app->output_dir_var, " /typed dir/ ");
  tcl->call({app->browse_file_btn, "invoke"});
  tcl->call({app->browse_dir_btn, "invoke"});
  ASSERT_EQ(dialog_calls("tk_getOpenFile").size(), 1u);
  EXPECT_EQ(dialog_calls("tk_getOpenFile")[0],
            (std::vector<std::string>{"-title", "GPX 파일 선택", "-filetypes", "{{GPX Files} {*.gpx}} {{All Files} {*.*}}"}));
  // Has Tcl itself take the filters apart: item 1 of filter 1 must be the bare pattern, which
  // shows that the braces nest correctly.
  EXPECT_EQ(tcl->call({"lindex", dialog_calls("tk_getOpenFile")[0][3], "1", "1"}), "*.*");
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
  // The _shown members are what the window makes of an answer: doubled slashes, "." and ".." steps
  // and a closing slash go, so that /data//rides/./2026/../2025/ becomes /data/rides/2025.
  std::string folder, folder_shown, file, file_shown, file_folder, odd_folder, odd_folder_shown, file_at_root,
      root;
};
#ifdef _WIN32
const ChooserPaths paths = {"C:/data//rides/./2026/../2025/", "C:\\data\\rides\\2025",
                            "C:/Users/me/../산책 [1] {a} $b 💥.gpx", "C:\\Users\\산책 [1] {a} $b 💥.gpx", "C:\\Users",
                            "C:/tmp/[exec touch pwned]", "C:\\tmp\\[exec touch pwned]", "C:/root.gpx", "C:\\"};
#else
// A backslash is an ordinary character in names here, so the one in the file's name must survive.
const ChooserPaths paths = {"/data//rides/./2026/../2025/", "/data/rides/2025",
                            "/home/me/../산책 [1] {a} $b \\c 💥.gpx", "/home/산책 [1] {a} $b \\c 💥.gpx", "/home",
                            "/tmp/[exec touch pwned]", "/tmp/[exec touch pwned]", "/root.gpx", "/"};
#endif

}  // namespace

TEST_F(ChoosersTest, ChoicesAreNormalisedShownAndLogged) {
  answer_dialog("tk_chooseDirectory", paths.folder);
  tcl->call({app->browse_dir_btn, "invoke"});
  EXPECT_EQ(tcl->get_var(app->output_dir_var), paths.folder_shown);

  answer_dialog("tk_getOpenFile", paths.file);
  tcl->call({app->browse_file_btn, "invoke"});
  EXPECT_EQ(tcl->get_var(app->file_path_var), paths.file_shown);
  EXPECT_EQ(tcl->call({app->file_entry, "get"}), paths.file_shown);
  // Choosing a file also sets the output folder to the one that holds it.
  EXPECT_EQ(tcl->get_var(app->output_dir_var), paths.file_folder);

  // Evaluated as Tcl, this name would run a command that creates `pwned`, which the end of the
  // test looks for.
  answer_dialog("tk_chooseDirectory", paths.odd_folder);
  tcl->call({app->browse_dir_btn, "invoke"});
  EXPECT_EQ(tcl->get_var(app->output_dir_var), paths.odd_folder_shown);

  // The folder of a file at the root must keep its separator, as "/" or "C:\".
  answer_dialog("tk_getOpenFile", paths.file_at_root);
  tcl->call({app->browse_file_btn, "invoke"});
  EXPECT_EQ(tcl->get_var(app->output_dir_var), paths.root);

  wait_for_log();
  // A chosen file logs one line, with none for the folder that changes along with it.
  EXPECT_EQ(log_texts(), (std::vector<std::string>{"저장 폴더 변경됨: " + paths.folder_shown,
                                                   "선택된 파일: " + paths.file_shown,
                                                   "저장 폴더 변경됨: " + paths.odd_folder_shown,
                                                   "선택된 파일: " + paths.root + "root.gpx"}));
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  EXPECT_EQ(dialog_calls("tk_chooseDirectory")[1][3], paths.file_folder);  // the second folder dialog starts at the file's folder
}
