// The program itself (build/quillmere), started as a person starts it and driven from the
// test's own window through Tk's send: it opens wherever it is started, and closing it
// with 예 ends its process whatever its source or its folder does.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app_fixture.h"
#ifdef QUILLMERE_STALL_FS
#include "stall_mount.h"
#endif

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Finds the application of a process on the display: every application is asked, without
// waiting for it (a test beside this one may not be answering for a while), and the
// process's own answers with its name. A name may be one that an ended process left, which
// a process started since takes over: the asking goes on until the answer comes.
constexpr const char* find_application = R"tcl(
namespace eval ::test { variable application "" }
proc ::test::ask_applications {process} {
  foreach name [winfo interps] {
    if {$name eq [tk appname]} continue
    set answer [format {send -async %s [list set ::test::application [tk appname]]} [list [tk appname]]]
    catch {send -async $name [list if "\[pid\] == $process" $answer]}
  }
}
)tcl";

bool is_working_file(const std::string& name) { return name.rfind(".quillmere-", 0) == 0; }

class RealProgramTest : public ThreeTracksTest {
 protected:
  void SetUp() override {
    ThreeTracksTest::SetUp();
    // Tk refuses send on a display that lets any host connect.
    try {
      tcl->call({"send", tcl->call({"tk", "appname"}), "pid"});
    } catch (const TclError& e) {
      GTEST_SKIP() << "Tk's send does not work on this display: " << e.what();
    }
  }
  void TearDown() override {
    if (program_ > 0 && !has_ended()) {
      kill(program_, SIGKILL);
      waitpid(program_, nullptr, 0);
    }
    ThreeTracksTest::TearDown();
  }

  // Starts the program in the folder `working_folder` holds (which may be gone meanwhile),
  // with `home` as its home and `files` as its arguments, and waits until its window is
  // shown: false, with what it said, if it ended first.
  ::testing::AssertionResult start(int working_folder, const fs::path& home, std::vector<std::string> files = {}) {
    std::string home_variable = "HOME=" + home.string(), errors = (temp / "program errors").string();
    std::vector<char*> environment = {home_variable.data()};
    for (char** variable = environ; *variable; ++variable) {
      if (std::string(*variable).rfind("HOME=", 0) != 0) environment.push_back(*variable);
    }
    environment.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addfchdir_np(&actions, working_folder);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string program = QUILLMERE_PROGRAM;
    std::vector<char*> arguments = {program.data()};
    for (std::string& file : files) arguments.push_back(file.data());
    arguments.push_back(nullptr);
    const int failure =
        posix_spawn(&program_, program.c_str(), &actions, nullptr, arguments.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failure != 0) return ::testing::AssertionFailure() << "cannot start " << program;

    tcl->eval(find_application);
    while (tcl->get_var("::test::application").empty()) {
      if (has_ended()) {
        return ::testing::AssertionFailure() << "the program ended (" << status_ << "): " << read_file(errors);
      }
      tcl->call({"::test::ask_applications", std::to_string(program_)});
      handle_events_for(100);  // the answer comes meanwhile
    }
    application_ = tcl->get_var("::test::application");
    while (send("winfo ismapped .") != "1") handle_events_for(10);
    return ::testing::AssertionSuccess();
  }
  ::testing::AssertionResult start() {
    const int here = ::open(".", O_RDONLY | O_DIRECTORY);
    ::testing::AssertionResult started = start(here, temp);
    ::close(here);
    return started;
  }

  void handle_events_for(int milliseconds) {
    tcl->eval("after " + std::to_string(milliseconds) + " {set ::test::tick 1}; vwait ::test::tick");
  }

  // Runs `script` in the program and gives its result.
  std::string send(const std::string& script) { return tcl->call({"send", application_, script}); }
  // The same from the program's event loop, for a script that waits there (a message box),
  // without waiting for it.
  void send_soon(const std::string& script) { send("after 0 " + tcl->call({"list", script})); }

  // Starts a split of `source` into `folder` in the program's window.
  void split(const fs::path& source, const fs::path& folder) {
    send(tcl->call({"list", "set", "::quillmere::file_path", source.string()}));
    send(tcl->call({"list", "set", "::quillmere::output_dir", folder.string()}));
    send_soon(".main_frame.actions_frame.split_btn invoke");
  }
  // Closes the window while a run works, answering 예 to the question.
  void close_with_yes() {
    send_soon("::quillmere::close");
    while (send("winfo exists .__tk__messagebox") != "1") handle_events_for(10);
    send_soon(".__tk__messagebox.yes invoke");
  }

  // Splits `from` into `into` with the command line, which must write every track.
  static void split_from_command_line(const fs::path& from, const fs::path& into) {
    std::string program = QUILLMERE_PROGRAM, split = "split", source = from.string(), folder = into.string();
    char* arguments[] = {program.data(), split.data(), source.data(), folder.data(), nullptr};
    pid_t command_line = 0;
    ASSERT_EQ(posix_spawn(&command_line, program.c_str(), nullptr, nullptr, arguments, environ), 0);
    int status = 0;
    waitpid(command_line, &status, 0);
    EXPECT_EQ(status, 0);
  }

  // Waits until the file system made its flag, the run held there: false if the program
  // ended first.
  bool holds_at(const fs::path& flag) {
    while (!fs::exists(flag)) {
      if (has_ended()) return false;
    }
    return true;
  }

  // Whether the process has ended; its exit status is then status_. `wait` waits for its
  // end, which the test's time limit bounds.
  bool has_ended(bool wait = false) {
    int status = 0;
    if (program_ == 0) return true;
    if (waitpid(program_, &status, wait ? 0 : WNOHANG) != program_) return false;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    program_ = 0;
    return true;
  }

  int status_ = -1;

 private:
  pid_t program_ = 0;
  std::string application_;
};

}  // namespace

// A terminal left in a folder since deleted: the program opens, in the home folder.
TEST_F(RealProgramTest, OpensInAWorkingFolderThatIsGone) {
  const fs::path gone = temp / "gone", home = temp / "home";
  fs::create_directories(gone);
  fs::create_directories(home);
  const int working_folder = ::open(gone.c_str(), O_RDONLY | O_DIRECTORY);
  fs::remove(gone);
  const ::testing::AssertionResult started = start(working_folder, home);
  ::close(working_folder);
  ASSERT_TRUE(started);
  EXPECT_EQ(send("set ::quillmere::output_dir"), home.string());
  EXPECT_EQ(send("pwd"), home.string());  // where Tk's choosers open
  send_soon("::quillmere::close");
  ASSERT_TRUE(has_ended(true));
  EXPECT_EQ(status_, 0);
}

// Started with a file, as "Open with" and a file manager start it (the file named as the
// working folder names it): the window lists it, with its folder as the destination.
TEST_F(RealProgramTest, OpensWithTheFilesItIsGivenListedAndSplitsThemIntoFoldersOfTheirOwn) {
  write_file(temp / "other.gpx", three_long_tracks());
  const int here = ::open(temp.c_str(), O_RDONLY | O_DIRECTORY);
  const ::testing::AssertionResult started = start(here, temp, {"source.gpx", "other.gpx"});
  ::close(here);
  ASSERT_TRUE(started);
  EXPECT_EQ(send("set ::quillmere::file_path"), source().string());
  EXPECT_EQ(send("set ::quillmere::output_dir"), temp.string());
  const std::string status = ".main_frame.track_list_frame.bar.status cget -text";
  while (send(status) != "선택한 트랙: 6 / 6") handle_events_for(10);
  send_soon(".main_frame.actions_frame.split_btn invoke");
  while (send("winfo exists .__tk__messagebox") != "1") handle_events_for(10);
  EXPECT_EQ(send(".__tk__messagebox.msg cget -text"), "원본 파일 2개의 트랙 분리가 완료되었습니다!\n(성공: 6 / 전체: 6)");
  send_soon(".__tk__messagebox.ok invoke");
  for (const char* folder : {"source", "other"}) {
    EXPECT_EQ(files_in(temp / folder), (std::vector<std::string>{"A.gpx", "B.gpx", "C.gpx"})) << folder;
  }
  send_soon("::quillmere::close");
  ASSERT_TRUE(has_ended(true));
  EXPECT_EQ(status_, 0);
}

// Without a display Tk cannot start: the program says so in its own words around Tk's, and
// fails.
TEST(ProgramStartTest, WithoutADisplayTheProgramSaysWhyItCannotStart) {
  std::vector<char*> environment;
  for (char** variable = environ; *variable; ++variable) {
    if (std::string(*variable).rfind("DISPLAY=", 0) != 0) environment.push_back(*variable);
  }
  environment.push_back(nullptr);
  int errors[2];
  ASSERT_EQ(pipe(errors), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, errors[0]);
  std::string program = QUILLMERE_PROGRAM;
  char* arguments[] = {program.data(), nullptr};
  pid_t started = 0;
  const int failure = posix_spawn(&started, program.c_str(), &actions, nullptr, arguments, environment.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(errors[1]);
  ASSERT_EQ(failure, 0);
  std::string said;
  char buffer[512];
  for (ssize_t length; (length = ::read(errors[0], buffer, sizeof buffer)) > 0;) said.append(buffer, length);
  ::close(errors[0]);
  int status = 0;
  waitpid(started, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  const std::string words = "quillmere: 퀼미어를 시작할 수 없습니다:\nTcl/Tk를 시작하지 못했습니다: ";
  EXPECT_EQ(said.substr(0, words.size()), words) << said;
  EXPECT_GT(said.size(), words.size() + 1) << "Tk's own message follows";
}

#ifdef QUILLMERE_STALL_FS
// The window waits a second for a run to hear the stop, then closes; the process ends
// without the run, whose call hangs.
TEST_F(RealProgramTest, ClosingWithYesEndsTheProcessWhileTheSourceHangs) {
  StallMount mount;
  const std::string refusal = mount.mount("source", source(), temp / "hang", temp / "mnt", 2);
  if (!refusal.empty()) GTEST_SKIP() << refusal;
  ASSERT_TRUE(start());
  split(temp / "mnt" / "source.gpx", out());
  ASSERT_TRUE(holds_at(temp / "hang"));  // its second read hangs
  close_with_yes();
  ASSERT_TRUE(has_ended(true));
  EXPECT_EQ(status_, 0);
  // Whatever of its working files the process had no time to remove, the next run into the
  // folder removes: it holds that run's files alone.
  split_from_command_line(source(), out());
  EXPECT_EQ(files_in(out()), (std::vector<std::string>{"A.gpx", "B.gpx", "C.gpx"}));
}

TEST_F(RealProgramTest, ClosingWithYesEndsTheProcessWhileTheFolderHangs) {
  StallMount mount;
  const fs::path folder = temp / "mnt", behind = temp / "behind";
  fs::create_directories(behind);
  const std::string refusal = mount.mount("folder", behind, temp / "hang", folder, 2);
  if (!refusal.empty()) GTEST_SKIP() << refusal;
  ASSERT_TRUE(start());
  split(source(), folder);
  ASSERT_TRUE(holds_at(temp / "hang"));  // its second write hangs
  close_with_yes();
  ASSERT_TRUE(has_ended(true));
  EXPECT_EQ(status_, 0);

  // What the process could not remove from a folder that did not answer, the next run into
  // the folder removes.
  fs::remove(temp / "hang");
  const std::vector<std::string> left = files_in(behind);
  ASSERT_TRUE(std::any_of(left.begin(), left.end(), is_working_file));
  split_from_command_line(source(), folder);
  EXPECT_EQ(files_in(behind), (std::vector<std::string>{"A.gpx", "B.gpx", "C.gpx"}));
}
#endif
