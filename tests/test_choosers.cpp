#include "app_fixture.h"

using ChoosersTest = AppTest;

TEST_F(ChoosersTest, OpenTheStandardDialogsWithTheirTitlesAndFilters) {
  tcl->set_var(app->output_dir_var, " /typed dir/ ");
  tcl->call({app->browse_file_btn, "invoke"});
  tcl->call({app->browse_dir_btn, "invoke"});
  ASSERT_EQ(dialog_calls("tk_getOpenFile").size(), 1u);
  EXPECT_EQ(dialog_calls("tk_getOpenFile")[0],
            (std::vector<std::string>{"-title", "GPX 파일 선택", "-filetypes", "{{GPX Files} {*.gpx}} {{All Files} {*.*}}"}));
  EXPECT_EQ(tcl->call({"lindex", dialog_calls("tk_getOpenFile")[0][3], "1", "1"}), "*.*");
  ASSERT_EQ(dialog_calls("tk_chooseDirectory").size(), 1u);
  EXPECT_EQ(dialog_calls("tk_chooseDirectory")[0],
            (std::vector<std::string>{"-title", "저장할 폴더 선택", "-initialdir", " /typed dir/ "}));
  // Cancelled: nothing changes and nothing is logged.
  EXPECT_EQ(tcl->get_var(app->file_path_var), "");
  EXPECT_EQ(tcl->get_var(app->output_dir_var), " /typed dir/ ");
  EXPECT_TRUE(log_lines().empty());
}

TEST_F(ChoosersTest, ChoicesAreNormalisedShownAndLogged) {
  answer_dialog("tk_chooseDirectory", "/data//rides/./2026/../2025/");
  tcl->call({app->browse_dir_btn, "invoke"});
  EXPECT_EQ(tcl->get_var(app->output_dir_var), "/data/rides/2025");

  answer_dialog("tk_getOpenFile", "/home/me/../산책 [1] {a} $b \\c 💥.gpx");
  tcl->call({app->browse_file_btn, "invoke"});
  EXPECT_EQ(tcl->get_var(app->file_path_var), "/home/산책 [1] {a} $b \\c 💥.gpx");
  EXPECT_EQ(tcl->call({app->file_entry, "get"}), "/home/산책 [1] {a} $b \\c 💥.gpx");
  EXPECT_EQ(tcl->get_var(app->output_dir_var), "/home");

  answer_dialog("tk_chooseDirectory", "/tmp/[exec touch pwned]");
  tcl->call({app->browse_dir_btn, "invoke"});
  EXPECT_EQ(tcl->get_var(app->output_dir_var), "/tmp/[exec touch pwned]");

  answer_dialog("tk_getOpenFile", "/root.gpx");
  tcl->call({app->browse_file_btn, "invoke"});
  EXPECT_EQ(tcl->get_var(app->output_dir_var), "/");

  wait_for_log();
  EXPECT_EQ(log_texts(), (std::vector<std::string>{"저장 폴더 변경됨: /data/rides/2025",
                                                   "선택된 파일: /home/산책 [1] {a} $b \\c 💥.gpx",
                                                   "저장 폴더 변경됨: /tmp/[exec touch pwned]",
                                                   "선택된 파일: /root.gpx"}));
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  EXPECT_EQ(dialog_calls("tk_chooseDirectory")[1][3], "/home");  // the second folder dialog starts at the file's folder
}
