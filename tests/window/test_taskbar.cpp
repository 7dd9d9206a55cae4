// The task-bar button shows a run's progress: filling while it works, paused once it is asked
// to stop, red while a failure is told, and nothing once the window is idle.
#include <optional>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "gpx_sources.h"
#include "whole_files.h"

namespace {

using platform::TaskbarState;

class TaskbarTest : public ThreeTracksTest {
 protected:
  // What the button showed, as "normal 40", "paused" (its bar as it was), "none"; each "+"
  // after it a message box that was shown before it.
  std::vector<std::string> shown(std::size_t first = 0) {
    std::vector<std::string> words;
    for (std::size_t i = first; i < taskbar_shown.size(); ++i) {
      const TaskbarShown& call = taskbar_shown[i];
      static const char* const names[] = {"none", "normal", "paused", "error"};
      std::string word = names[static_cast<int>(call.state)];
      if (call.percent) word += " " + std::to_string(*call.percent);
      words.push_back(word + std::string(call.boxes_before, '+'));
    }
    return words;
  }
};

}  // namespace

TEST_F(TaskbarTest, ARunFillsTheBarAndLeavesNothingOnceItsEndIsTold) {
  run_split(source().u8string(), out().u8string());
  const std::vector<std::string> words = shown();
  ASSERT_GE(words.size(), 3u);
  EXPECT_EQ(words.front(), "normal 0");
  int last = 0;
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    SCOPED_TRACE(words[i]);
    ASSERT_EQ(words[i].rfind("normal ", 0), 0u);
    const int percent = std::stoi(words[i].substr(7));
    EXPECT_GE(percent, last);
    last = percent;
  }
  EXPECT_EQ(last, 100);
  EXPECT_EQ(words.back(), "none");  // before the box: a success has nothing to wait for
}

TEST_F(TaskbarTest, AStoppedRunIsPausedFromTheStopToItsEnd) {
  pause_run(true);
  start_run(source().u8string(), out().u8string());
  wait_until_paused();
  const std::size_t before_stop = taskbar_shown.size();
  ASSERT_GE(before_stop, 1u);
  for (const std::string& word : shown()) EXPECT_EQ(word.rfind("normal ", 0), 0u) << word;
  tcl->call({app->split_btn, "invoke"});
  wait_for_run();
  const std::vector<std::string> after = shown(before_stop);
  ASSERT_GE(after.size(), 2u);
  EXPECT_EQ(after.front(), "paused");
  // Figures the run sent before it heard the stop keep the button paused.
  for (std::size_t i = 1; i + 1 < after.size(); ++i) EXPECT_EQ(after[i].rfind("paused ", 0), 0u) << after[i];
  EXPECT_EQ(after.back(), "none");
  EXPECT_EQ(boxes().size(), 1u);
}

TEST_F(TaskbarTest, AFailureIsRedUntilItsBoxIsClosedAndAWarningIsNot) {
  struct Case { const char* source; std::optional<std::string> content; std::vector<std::string> end; };
  const std::vector<Case> cases = {
      {"broken.gpx", "not a gpx file", {"error", "none+"}},
      {"missing.gpx", std::nullopt, {"error", "none+"}},  // refused before it is read
      {"no_track.gpx", gpx(""), {"none"}},  // a warning
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    if (c.content) write_file(temp / c.source, *c.content);
    taskbar_shown.clear();
    tcl->eval("set ::test::calls [dict create]");
    run_split((temp / c.source).u8string(), out().u8string());
    const std::vector<std::string> words = shown();
    ASSERT_GT(words.size(), c.end.size());
    EXPECT_EQ(words.front(), "normal 0");
    EXPECT_EQ(std::vector<std::string>(words.end() - c.end.size(), words.end()), c.end);
    EXPECT_EQ(boxes().size(), 1u);
  }
}
