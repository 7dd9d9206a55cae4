// A run whose process is ended in the middle of its copy: by the signals that end
// programs at shutdown, logout or Ctrl+C it leaves no temporary file, and what a kill that
// no process outlives leaves, the next run into the folder removes; a run that lives
// meanwhile keeps its files.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "split_recorder.h"
#include "temporary_folder.h"
#include "three_long_tracks.h"
#include "whole_files.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

void split_into(const fs::path& source, const fs::path& folder, SplitRecorder& recorder) {
  fs::create_directories(folder);
  xml::PrefixRegistry registry;
  split::split_source(source, folder, registry, [](std::string_view name) { return std::string(name); },
                      recorder);
}

// The entries a run of this program makes for itself (its run file and temporaries).
std::vector<std::string> runs_entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(".quillmere-", 0) == 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The split of `source` into `folder` in a process of its own, held where tests/support/held_split.cpp
// says for `where` and `at`.
struct HeldSplit {
  HeldSplit(const fs::path& source, const fs::path& folder, const char* where, const char* at) {
    int output[2];
    if (::pipe(output) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    const std::string helper = QUILLMERE_HELD_SPLIT, from = source.string(), into = folder.string();
    char* const arguments[] = {const_cast<char*>(helper.c_str()), const_cast<char*>(from.c_str()),
                               const_cast<char*>(into.c_str()), const_cast<char*>(where), const_cast<char*>(at),
                               nullptr};
    if (::posix_spawn(&process, helper.c_str(), &actions, nullptr, arguments, environ) != 0) process = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    // Its word that it holds, or the end of its output if it ended first.
    std::string said;
    char c;
    while (said != "held\n" && ::read(output[0], &c, 1) == 1) said += c;
    held = said == "held\n";
    ::close(output[0]);
  }
  // Ends it with `signal`; whether the signal is what ended it.
  bool end(int signal) {
    int status = 0;
    ::kill(process, signal);
    while (::waitpid(process, &status, 0) < 0 && errno == EINTR) {
    }
    process = -1;
    return WIFSIGNALED(status) && WTERMSIG(status) == signal;
  }
  ~HeldSplit() {
    if (process > 0) end(SIGKILL);
  }
  pid_t process = -1;
  bool held = false;
};

}  // namespace

TEST(EndedRuns, NoTemporaryOutlivesTheProcessAndTheNextRunRemovesWhatAKillLeaves) {
  const fs::path temp = new_temporary_folder("quillmere-ended-"), source = temp / "source.gpx";
  write_file(source, three_long_tracks());
  SplitRecorder reference;
  split_into(source, temp / "reference", reference);
  struct Case { const char* how; int signal; bool cleans_up; };
  const Case cases[] = {
      {"SIGTERM, as at shutdown", SIGTERM, true},
      {"SIGINT, as Ctrl+C in a terminal", SIGINT, true},
      {"SIGHUP, as at logout", SIGHUP, true},
      {"SIGKILL, which no process can answer", SIGKILL, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    const fs::path out = temp / ("out-" + std::to_string(c.signal));
    fs::create_directories(out);
    HeldSplit held(source, out, "buffer", "30");  // inside track B
    ASSERT_TRUE(held.held);
    // A run into the same folder meanwhile leaves the held run's files alone.
    SplitRecorder meanwhile;
    split_into(source, out, meanwhile);
    std::vector<std::string> left = runs_entries(out);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(fs::path(left[0]).extension(), ".part");  // B's, being written
    EXPECT_EQ(fs::path(left[1]).extension(), ".run");

    EXPECT_TRUE(held.end(c.signal));
    if (!c.cleans_up) {
      EXPECT_EQ(runs_entries(out), left);
      SplitRecorder next;
      split_into(source, out, next);
    }
    EXPECT_TRUE(runs_entries(out).empty());
    // Every file with a track's name is whole: A.gpx of the held run, the others of the
    // runs beside it.
    EXPECT_TRUE(fs::exists(out / "A.gpx"));
    for (const auto& entry : fs::directory_iterator(out)) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(read_file(entry.path()) == read_file(temp / "reference" / (name.substr(0, 1) + ".gpx"))) << name;
    }
  }
  fs::remove_all(temp);
}

// Where renames can only replace, a track's name is filled by copying; a run ended then
// leaves that file half filled, and its run file: by SIGKILL, and by SIGTERM too, for the
// list of live temporaries holds no half-filled file. The next run of this computer removes
// that file, the very one the run created, and nothing else, and gives its name to the
// whole track.
TEST(EndedRuns, AFileLeftHalfFilledGoesWithTheNextRunAndNothingElse) {
  const fs::path temp = new_temporary_folder("quillmere-half-filled-"), source = temp / "source.gpx";
  write_file(source, three_long_tracks());
  SplitRecorder reference;
  split_into(source, temp / "reference", reference);
  for (const int signal : {SIGKILL, SIGTERM}) {
    SCOPED_TRACE(signal == SIGKILL ? "SIGKILL" : "SIGTERM");
    const fs::path out = temp / ("out-" + std::to_string(signal));
    fs::create_directories(out);
    write_file(out / "B.gpx", "");  // the user's
    HeldSplit held(source, out, "piece", "2");  // A.gpx holds the first piece of its bytes
    ASSERT_TRUE(held.held);
    EXPECT_TRUE(held.end(signal));
    EXPECT_GT(fs::file_size(out / "A.gpx"), 0u);
    EXPECT_LT(fs::file_size(out / "A.gpx"), fs::file_size(temp / "reference" / "A.gpx"));
    const std::vector<std::string> left = runs_entries(out);
    EXPECT_TRUE(std::any_of(left.begin(), left.end(), [](const std::string& name) {
      return fs::path(name).extension() == ".run";
    }));

    SplitRecorder next;
    split_into(source, out, next);
    EXPECT_TRUE(runs_entries(out).empty());
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(out)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"A.gpx", "B.gpx", "B_1.gpx", "C.gpx"}));
    EXPECT_EQ(read_file(out / "B.gpx"), "");
    for (const auto& [name, track] : {std::pair{"A.gpx", "A.gpx"}, {"B_1.gpx", "B.gpx"}, {"C.gpx", "C.gpx"}}) {
      EXPECT_TRUE(read_file(out / name) == read_file(temp / "reference" / track)) << name;
    }
  }
  fs::remove_all(temp);
}
