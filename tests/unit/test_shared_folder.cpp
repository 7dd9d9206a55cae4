// Two computers splitting into one Windows share at the same time, as a share mounted
// through FUSE shows it (tests/support/loopback_share.sh: Samba on a loopback address of the
// test's own, mounted twice with smbnetfs): no rename that never replaces, no hard links,
// locks that the other client does not see, and an open file that cannot be removed.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "disk_images.h"
#include "temporary_folder.h"
#include "whole_files.h"

namespace fs = std::filesystem;

namespace {

constexpr int tracks = 300;

// Tracks L0 ... L299, each saying which source it came from.
std::string source_of(char computer) {
  std::string gpx = "<?xml version='1.0' encoding='UTF-8'?>\n<gpx xmlns='http://www.topografix.com/GPX/1/1' version='1.1'>";
  for (int i = 0; i < tracks; ++i) {
    const std::string n = std::to_string(i);
    gpx += "<trk><name>L" + n + "</name><desc>" + computer + n + "</desc><trkseg><trkpt lat='1' lon='2'/></trkseg></trk>";
  }
  return gpx + "</gpx>";
}

class LoopbackShare {
 public:
  // Serves and mounts a share in a new temporary folder, which goes with it.
  LoopbackShare() : dir_(new_temporary_folder("quillmere-share-")) {
    const std::string command = std::string(QUILLMERE_LOOPBACK_SHARE) + " start " + quoted(dir_) + " 2>&1";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[256];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) why_not_ += buffer;
    if (!pipe || ::pclose(pipe) != 0) {
      if (why_not_.empty()) why_not_ = "the share could not be started";
    } else {
      why_not_.clear();
    }
  }
  ~LoopbackShare() {
    run_quietly(std::string(QUILLMERE_LOOPBACK_SHARE) + " stop " + quoted(dir_));
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  const fs::path& dir() const { return dir_; }
  const std::string& why_not() const { return why_not_; }
  fs::path client(int n) const { return dir_ / ("client" + std::to_string(n)); }
  fs::path on_the_server() const { return dir_ / "share"; }

 private:
  fs::path dir_;
  std::string why_not_;
};

// Starts `quillmere split SOURCE FOLDER` with its output going to `log`.
pid_t start_split(const fs::path& source, const fs::path& folder, const fs::path& log) {
  const pid_t child = ::fork();
  if (child == 0) {
    std::freopen(log.c_str(), "w", stdout);
    ::execl(QUILLMERE_PROGRAM, QUILLMERE_PROGRAM, "split", source.c_str(), folder.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return child;
}

int exit_status(pid_t child) {
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(SharedFolder, TwoComputersSplittingIntoOneShareNeverReplaceEachOthersFiles) {
  const LoopbackShare share;
  if (!share.why_not().empty()) GTEST_SKIP() << "no loopback share here: " << share.why_not();
  const fs::path& dir = share.dir();
  const std::map<char, int> clients{{'A', 1}, {'B', 2}};
  std::map<char, pid_t> runs;
  for (const auto& [computer, client] : clients) {
    write_file(dir / (std::string(1, computer) + ".gpx"), source_of(computer));
    fs::create_directories(share.client(client) / "rides");
  }
  for (const auto& [computer, client] : clients) {
    const std::string name(1, computer);
    runs[computer] = start_split(dir / (name + ".gpx"), share.client(client) / "rides", dir / (name + ".log"));
  }
  for (const auto& [computer, run] : runs) EXPECT_EQ(exit_status(run), 0) << computer;

  // Every file a run reported saved holds that run's track of the name, and nothing else
  // is in the folder: both runs' files, and no working file of either.
  const fs::path rides = share.on_the_server() / "rides";
  const std::regex saved(" 성공: (L([0-9]+)(_[0-9]+)?\\.gpx) 저장됨");
  int reported = 0;
  for (const auto& [computer, run] : runs) {
    const std::string log = read_file(dir / (std::string(1, computer) + ".log"));
    for (std::sregex_iterator it(log.begin(), log.end(), saved), end; it != end; ++it, ++reported) {
      const std::string file = (*it)[1], track = (*it)[2];
      EXPECT_NE(read_file(rides / file).find("<desc>" + std::string(1, computer) + track + "</desc>"), std::string::npos)
          << file << " reported saved by " << computer << " holds another's track";
    }
  }
  EXPECT_EQ(reported, 2 * tracks);
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(rides)) {
    ++entries;
    EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path().filename() << " was left behind";
  }
  EXPECT_EQ(entries, 2 * tracks);
}
