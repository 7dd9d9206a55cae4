// A split in a process whose address space or open files are limited, as `ulimit -v` and
// `ulimit -n` limit a program: it reads with fewer threads and holds fewer files open at
// once, and writes every track with the bytes of a split without limits.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "split_recorder.h"
#include "temporary_folder.h"
#include "whole_files.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
// UBSan tells whether memory can be read by writing it to a pipe it opens for the check:
// under the sanitizers each limit of open files leaves room for that pipe too.
constexpr int sanitizers_files = sanitized ? 2 : 0;

// `tracks` tracks of `points` points each.
std::string source_of(int tracks, int points) {
  std::string gpx = "<gpx xmlns='http://www.topografix.com/GPX/1/1' version='1.1'>\n";
  for (int track = 0; track < tracks; ++track) {
    gpx += "<trk><name>T" + std::to_string(track) + "</name><trkseg>\n";
    for (int point = 0; point < points; ++point) gpx += "<trkpt lat=\"37.5\" lon=\"127.0\"><ele>12.5</ele></trkpt>\n";
    gpx += "</trkseg></trk>\n";
  }
  return gpx + "</gpx>\n";
}

// The exit status of limited_split run on these arguments, in a process that starts
// afresh as the program does (a child forked from this one would inherit its allocator's
// arenas).
int limited_split(const fs::path& source, const fs::path& folder, const std::string& resource, int more) {
  const std::string helper = QUILLMERE_LIMITED_SPLIT, from = source.string(), into = folder.string(),
                    amount = std::to_string(more);
  char* const arguments[] = {const_cast<char*>(helper.c_str()), const_cast<char*>(from.c_str()),
                             const_cast<char*>(into.c_str()), const_cast<char*>(resource.c_str()),
                             const_cast<char*>(amount.c_str()), nullptr};
  pid_t process = -1;
  if (::posix_spawn(&process, helper.c_str(), nullptr, nullptr, arguments, environ) != 0) return -1;
  int status = 0;
  while (::waitpid(process, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Splits `tracks` tracks of `points` points without limits, then in a process limited to
// each of `limits` of `resource`, and expects every track written with the same bytes.
void expect_splits_as_without_limits(int tracks, int points, const std::string& resource,
                                     const std::vector<int>& limits) {
  const fs::path temp = new_temporary_folder("quillmere-limited-"), source = temp / "source.gpx",
                 unlimited = temp / "unlimited", limited = temp / "limited";
  write_file(source, source_of(tracks, points));
  fs::create_directories(unlimited);
  SplitRecorder recorder;
  xml::PrefixRegistry registry;
  split::split_source(source, unlimited, registry, [](std::string_view name) { return std::string(name); },
                      recorder);
  const std::vector<std::string> files = files_in(unlimited);
  ASSERT_EQ(files.size(), static_cast<std::size_t>(tracks));
  for (int limit : limits) {
    SCOPED_TRACE(resource + " " + std::to_string(limit));
    fs::create_directories(limited);
    EXPECT_EQ(limited_split(source, limited, resource, limit), 0);
    EXPECT_EQ(files_in(limited), files);
    for (const std::string& name : files) EXPECT_EQ(read_file(limited / name), read_file(unlimited / name)) << name;
    fs::remove_all(limited);
  }
  fs::remove_all(temp);
}

}  // namespace

// The limits are some that a split reading with a thread for each core (up to four) and
// flushing files beside them did not hold, on four cores and more.

TEST(LimitedRuns, ASplitInLittleAddressSpaceWritesEveryTrackAsWithout) {
  if (sanitized) GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space: no limit of it can hold a run";
  // 5 MB tracks in 128, 256 (every time) or 320 MiB beyond the program's start, for
  // malloc's arena of each thread reserved 64 MiB.
  expect_splits_as_without_limits(8, 100000, "address-space", {128, 256, 320});
}

TEST(LimitedRuns, ASplitWithFewFilesToOpenWritesEveryTrackAsWithout) {
  // 1 MB tracks with room for one more file open (nearly every time) or two.
  expect_splits_as_without_limits(40, 20000, "open-files", {4 + sanitizers_files, 5 + sanitizers_files});
}
