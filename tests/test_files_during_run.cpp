// What the destination holds while a run writes into it, and what a run does when its
// folder changes under it: a file has a track's name only once it is complete, and every
// file goes into the folder that was chosen, wherever that folder is moved meanwhile.
#include <filesystem>
#include <functional>

#include "app_fixture.h"

namespace fs = std::filesystem;

namespace {

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

using FilesDuringRunTest = ThreeTracksTest;

// A kill at such a moment leaves no cut-off file under a name a track's file could have.
TEST_F(FilesDuringRunTest, ATrackHasItsNameOnlyOnceItsFileIsComplete) {
  struct Case { int buffer; std::vector<std::string> named; };
  for (const Case& c : {Case{10, {}}, Case{30, {"A.gpx"}}, Case{45, {"A.gpx", "B.gpx"}}}) {
    SCOPED_TRACE(c.buffer);
    fs::remove_all(out());
    pause_run(true, c.buffer);
    start_run(source().string(), out().string());
    wait_until_paused();
    std::vector<std::string> named, temporary;
    for (const std::string& name : files_in(out())) (name.front() == '.' ? temporary : named).push_back(name);
    EXPECT_EQ(named, c.named);
    for (const std::string& name : named) EXPECT_TRUE(ends_with(read_file(out() / name), "</gpx>")) << name;
    ASSERT_EQ(temporary.size(), 1u);  // the track being written
    EXPECT_NE(fs::path(temporary[0]).extension(), ".gpx");
    resume_run();
    wait_for_run();
    EXPECT_EQ(files_in(out()), (std::vector<std::string>{"A.gpx", "B.gpx", "C.gpx"}));
    EXPECT_EQ(files_logged_written(), files_in(out()));
  }
}

TEST_F(FilesDuringRunTest, TheChosenFolderKeepsItsFilesWhateverHappensToItsPath) {
  const fs::path moved = temp / "out.old", victim = temp / "victim";
  struct Case {
    const char* change;                           // made while B is written
    std::function<void()> make;
    fs::path holder;                              // where the files end up
    std::vector<std::string> in_holder, logged;
  };
  const Case cases[] = {
      {"folder renamed", [&] { fs::rename(out(), moved); }, moved, {"A.gpx", "B.gpx", "C.gpx"}, {"A.gpx", "B.gpx", "C.gpx"}},
      {"folder swapped for a link to another folder",
       [&] {
         fs::rename(out(), moved);
         fs::create_directory_symlink(victim, out());
       },
       moved, {"A.gpx", "B.gpx", "C.gpx"}, {"A.gpx", "B.gpx", "C.gpx"}},
      {"B's name taken by a dangling link", [&] { fs::create_symlink(victim / "B.gpx", out() / "B.gpx"); }, out(),
       {"A.gpx", "B.gpx", "B_1.gpx", "C.gpx"}, {"A.gpx", "B_1.gpx", "C.gpx"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    for (const fs::path& folder : {out(), moved, victim}) fs::remove_all(folder);
    fs::create_directories(victim);
    write_file(victim / "A.gpx", "other data");
    pause_run(true, 30);
    start_run(source().string(), out().string());
    wait_until_paused();
    c.make();
    resume_run();
    wait_for_run();
    EXPECT_EQ(files_in(c.holder), c.in_holder);
    EXPECT_EQ(files_logged_written(), c.logged);
    expect_written_files_match(source(), c.holder);
    EXPECT_EQ(log_texts().back(), "작업 완료! (성공: 3 / 전체: 3)");
    EXPECT_EQ(files_in(victim), std::vector<std::string>{"A.gpx"});
    EXPECT_EQ(read_file(victim / "A.gpx"), "other data");
  }
}
