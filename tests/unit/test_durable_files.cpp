// What the destination holds after the run, whatever happens to the disk then: every file
// reported saved is whole after a power cut, and disks with rules of their own (FAT and
// exFAT through FUSE, which lack a rename that never replaces; NTFS refusing Windows'
// device names; a folder that may be written but not read) are written like any other.
#include <fcntl.h>
#ifndef _WIN32
#include <dirent.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "disk_images.h"
#include "platform/files.h"
#include "split_recorder.h"
#include "temporary_folder.h"
#include "whole_files.h"

namespace fs = std::filesystem;

namespace {

// `count` tracks of a few dozen KB, named T0, T1 ...; the names in `names` instead where given.
std::string tracks_source(int count, const std::vector<std::string>& names = {}) {
  std::string points;
  for (int i = 0; i < 500; ++i) points += "<trkpt lat='37.5' lon='127.0'><ele>" + std::to_string(i) + "</ele></trkpt>\n";
  std::string source = "<gpx xmlns='http://www.topografix.com/GPX/1/1' version='1.1'>";
  for (int i = 0; i < count; ++i) {
    const std::string name = i < static_cast<int>(names.size()) ? names[i] : "T" + std::to_string(i);
    source += "<trk><name>" + name + "</name><trkseg>" + points + "</trkseg></trk>";
  }
  return source + "</gpx>";
}

std::vector<std::string> entries_of(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().u8string());
  std::sort(names.begin(), names.end());
  return names;
}

void split_into(const fs::path& source, const fs::path& folder, SplitRecorder& recorder) {
  fs::create_directories(folder);
  xml::PrefixRegistry registry;
  split::split_source(source, folder, registry, [](std::string_view name) { return std::string(name); },
                      recorder);
}

}  // namespace

class DurableFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    temp = new_temporary_folder("quillmere-durable-");
    write_file(source(), tracks_source(12));
  }
  void TearDown() override {
    images.reset();
    fs::remove_all(temp);
  }
  fs::path source() const { return temp / "source.gpx"; }
  // Every file the run reports saved in `folder` holds what a split into an ordinary
  // folder writes under that name.
  void expect_whole(const SplitRecorder& run, const fs::path& folder) {
    SplitRecorder reference;
    split_into(source(), temp / "reference", reference);
    ASSERT_EQ(run.results.size(), reference.results.size());
    for (std::size_t i = 0; i < run.results.size(); ++i) {
      EXPECT_FALSE(run.results[i].error) << run.results[i].filename << ": " << *run.results[i].error;
      const std::string written = read_file(folder / fs::u8path(run.results[i].filename));
      const std::string expected = read_file(temp / "reference" / fs::u8path(reference.results[i].filename));
      EXPECT_TRUE(written == expected) << run.results[i].filename << " holds " << written.size() << " bytes, not "
                                       << expected.size();
    }
  }

  fs::path temp;
  std::unique_ptr<DiskImages> images = std::make_unique<DiskImages>();
};

// Splits into `folder` where a user already has A.gpx, and an empty B.gpx, and checks that
// both stay as they were, that every track is written whole under the next free name, and
// that nothing else is left. The third track is named `name`.
void expect_split_beside_a_users_files(const fs::path& folder, const fs::path& temp, const std::string& name) {
  const std::string source = tracks_source(5, {"A", "B", name, "A", "T4"});
  write_file(temp / "named.gpx", source);
  fs::create_directories(folder);
  write_file(folder / "A.gpx", "the user's");
  write_file(folder / "B.gpx", "");
  SplitRecorder run, reference;
  split_into(temp / "named.gpx", folder, run);
  split_into(temp / "named.gpx", temp / "named-reference", reference);
  std::vector<std::string> written;
  for (const split::TrackResult& result : run.results) {
    EXPECT_FALSE(result.error) << result.filename << ": " << *result.error;
    written.push_back(result.filename);
  }
  EXPECT_EQ(written, (std::vector<std::string>{"A_1.gpx", "B_1.gpx", name + ".gpx", "A_2.gpx", "T4.gpx"}));
  std::vector<std::string> expected{"A.gpx", "A_1.gpx", "A_2.gpx", "B.gpx", "B_1.gpx", "T4.gpx", name + ".gpx"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(entries_of(folder), expected);
  EXPECT_EQ(read_file(folder / "A.gpx"), "the user's");
  EXPECT_EQ(read_file(folder / "B.gpx"), "");
  for (std::size_t i = 0; i < written.size() && i < reference.results.size(); ++i) {
    EXPECT_TRUE(read_file(folder / fs::u8path(written[i])) ==
                read_file(temp / "named-reference" / fs::u8path(reference.results[i].filename)))
        << written[i];
  }
}

// ext4 writes the names of new files to its journal within seconds, but their bytes only
// when it writes them back, up to half a minute later: a file named before it is flushed
// can be found empty after a power cut, though the run reported it saved.
TEST_F(DurableFilesTest, EveryFileReportedSavedIsWholeAfterAPowerCutRightAfterTheRun) {
#ifdef _WIN32
  GTEST_SKIP() << "the disk whose power is cut is an ext4 image, mounted on Linux only";
#else
  const fs::path disk = temp / "disk", image = temp / "disk.img", cut = temp / "cut.img";
  if (const std::string why = images->mount(image, 64, "mkfs.ext4 -q -F", "mount -o loop", disk); !why.empty()) {
    GTEST_SKIP() << why;
  }
  SplitRecorder run;
  split_into(source(), disk / "out", run);
  // The journal's next commit, which the kernel makes within seconds on its own, comes at
  // once: a flush of the folder, whose names it writes, and none of the files.
  const int folder = ::open((disk / "out").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folder, 0);
  EXPECT_EQ(::fsync(folder), 0);
  ::close(folder);
  // The disk as a power cut would leave it now, without unmounting.
  ASSERT_TRUE(run_quietly("cp --sparse=always " + quoted(image) + " " + quoted(cut)));
  images->unmount(disk);
  ASSERT_TRUE(run_quietly("e2fsck -fy " + quoted(cut) + "; test $? -le 1"));  // replays the journal
  ASSERT_EQ(images->mount(cut, 64, "true", "mount -o loop,ro", temp / "after"), "");
  expect_whole(run, temp / "after" / "out");
#endif
}

// FAT and exFAT through FUSE, as many desktops mount cards, phones and GPS units, answer
// the rename that never replaces with EINVAL and a hard link with EPERM.
TEST_F(DurableFilesTest, FilesSystemsThatRenameOnlyByReplacingGetEveryTrackAndLoseNothing) {
  platform::Folder::lacks_safe_renames = true;
  expect_split_beside_a_users_files(temp / "out", temp, "산책 🚴");
  platform::Folder::lacks_safe_renames = false;
}

TEST_F(DurableFilesTest, FatAndExfatThroughFuseGetEveryTrackAndLoseNothing) {
  if (!fs::exists("/dev/fuse")) GTEST_SKIP() << "no /dev/fuse here: FUSE file systems cannot be mounted";
  struct Case { const char* file_system; std::string make, mount; bool loop_device; };
  const Case cases[] = {
      {"FAT32 through fusefat", "mkfs.vfat -F 32", "fusefat -o rw+", false},
      {"exFAT through exfat-fuse, which wants a block device", "mkfs.exfat", "mount.exfat-fuse", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file_system);
    const fs::path card = temp / ("card-" + std::to_string(&c - cases));
    if (const std::string why = images->mount(card.string() + ".img", 64, c.make, c.mount, card, c.loop_device);
        !why.empty()) {
      GTEST_SKIP() << why;
    }
    // fusefat refuses every name that is not ASCII.
    expect_split_beside_a_users_files(card / "out", temp, "Evening Ride");
  }
}

// A run that could not clean up (killed outright, a power cut) leaves its run file
// unlocked; the next run removes its temporaries and its reservations still empty, and
// leaves everything else: a live run's files, reservations that became tracks, names that
// another file had first, and temporaries without a run file.
TEST_F(DurableFilesTest, TheNextRunRemovesOnlyWhatRunsThatEndedLeft) {
  const fs::path out = temp / "out";
  fs::create_directories(out);
  const std::string ended = ".quillmere-00000000000000aa", live = ".quillmere-00000000000000bb";
  write_file(out / (ended + ".run"), "+R.gpx\n+Track.gpx\n+Other.gpx\n-Other.gpx\n+../outside.gpx\n");
  write_file(temp / "outside.gpx", "");  // a run file is no reason to reach out of its folder
  for (const char* name : {"-0.part", "-17.part"}) write_file(out / (ended + name), "<gpx>cut");
  write_file(out / "R.gpx", "");                         // reserved, the run ended before the rename
  write_file(out / "Track.gpx", "<gpx>whole</gpx>");     // reserved and renamed over: a track
  write_file(out / "Other.gpx", "");                     // another's, which had the name first
  write_file(out / ".quillmere-00000000000000cc-3.part", "no run file");
  const platform::Folder folder(out);
  std::error_code error;
  const std::unique_ptr<platform::LockedFile> live_run = folder.create_locked_file(live + ".run", error);
  ASSERT_TRUE(live_run) << error.message();
  ASSERT_FALSE(live_run->append("+Live.gpx\n"));
  write_file(out / (live + "-0.part"), "being written");
  write_file(out / "Live.gpx", "");

  SplitRecorder run;
  split_into(source(), out, run);
  std::vector<std::string> left;
  for (const std::string& name : entries_of(out)) {
    if (name.front() == '.' || name == "R.gpx" || name == "Track.gpx" || name == "Other.gpx" || name == "Live.gpx") {
      left.push_back(name);
    }
  }
  EXPECT_EQ(left, (std::vector<std::string>{".quillmere-00000000000000bb-0.part", ".quillmere-00000000000000bb.run",
                                            ".quillmere-00000000000000cc-3.part", "Live.gpx", "Other.gpx",
                                            "Track.gpx"}));
  EXPECT_EQ(read_file(out / "Track.gpx"), "<gpx>whole</gpx>");
  EXPECT_TRUE(fs::exists(temp / "outside.gpx"));
  EXPECT_EQ(run.results.size(), 12u);
}

// NTFS mounted with windows_names, as desktops mount Windows disks, refuses the names
// that Windows takes for devices: those tracks get the names the Windows program gives
// them, counted on from there, and every other track its usual name.
TEST_F(DurableFilesTest, NtfsWithWindowsNamesGetsTheNamesTheWindowsProgramGives) {
  if (!fs::exists("/dev/fuse")) GTEST_SKIP() << "no /dev/fuse here: ntfs-3g cannot mount";
  const fs::path disk = temp / "ntfs";
  if (const std::string why = images->mount(temp / "ntfs.img", 64, "mkntfs -q -F -Q", "ntfs-3g -o windows_names", disk);
      !why.empty()) {
    GTEST_SKIP() << why;
  }
  const std::vector<std::string> names{"CON", "aux", "nul.txt", "COM1", "Lpt9", "CON", "CON_", "Ride",
                                       "COM10", "CONSOLE", "x.CON", "T11", "T12", "T13"};
  write_file(temp / "devices.gpx", tracks_source(14, names));
  fs::create_directories(disk / "out");
  write_file(disk / "out" / "Lpt9_.gpx", "the user's");
  SplitRecorder run, reference;
  split_into(temp / "devices.gpx", disk / "out", run);
  split_into(temp / "devices.gpx", temp / "devices-reference", reference);

  const std::vector<std::string> expected{"CON_.gpx",  "aux_.gpx",    "nul_.txt.gpx", "COM1_.gpx", "Lpt9__1.gpx",
                                          "CON__1.gpx", "CON__2.gpx", "Ride.gpx",     "COM10.gpx", "CONSOLE.gpx",
                                          "x.CON.gpx",  "T11.gpx",    "T12.gpx",      "T13.gpx"};
  ASSERT_EQ(run.results.size(), expected.size());
  ASSERT_EQ(reference.results.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(run.results[i].filename, expected[i]);
    EXPECT_FALSE(run.results[i].error) << expected[i] << ": " << *run.results[i].error;
    EXPECT_TRUE(read_file(disk / "out" / expected[i]) ==
                read_file(temp / "devices-reference" / reference.results[i].filename))
        << expected[i];
  }
  std::vector<std::string> left = expected;
  left.push_back("Lpt9_.gpx");
  std::sort(left.begin(), left.end());
  EXPECT_EQ(entries_of(disk / "out"), left);
  EXPECT_EQ(read_file(disk / "out" / "Lpt9_.gpx"), "the user's");
}

// A drop box: a folder that others may add files to but not list (mode 0333). Root may
// read any folder, so the split runs in a child process of an unprivileged user, which
// hands its results back through a pipe: a line for each track, its name and any error.
TEST_F(DurableFilesTest, AFolderThatMayBeWrittenButNotReadGetsEveryTrackAndNothingElse) {
#ifdef _WIN32
  GTEST_SKIP() << "a folder's rights are mode bits here, on POSIX only";
#else
  const fs::path drop = temp / "drop";
  fs::create_directories(drop);
  fs::permissions(drop, fs::perms::owner_write | fs::perms::owner_exec | fs::perms::group_write |
                            fs::perms::group_exec | fs::perms::others_write | fs::perms::others_exec);
  fs::permissions(temp, fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
  fs::permissions(source(), fs::perms::others_read | fs::perms::group_read, fs::perm_options::add);
  int results[2];
  ASSERT_EQ(::pipe(results), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(results[0]);
    constexpr uid_t nobody = 65534;
    // Leaving root for another user drops every capability with it.
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)) {
      ::_exit(2);
    }
    if (DIR* listed = ::opendir(drop.c_str())) {
      ::closedir(listed);
      ::_exit(3);  // the folder can be read after all: the test would prove nothing
    }
    SplitRecorder run;
    split_into(source(), drop, run);
    std::string lines;
    for (const split::TrackResult& result : run.results) lines += result.filename + " " + result.error.value_or("") + "\n";
    const bool written = ::write(results[1], lines.data(), lines.size()) == static_cast<ssize_t>(lines.size());
    ::_exit(written ? 0 : 4);
  }
  ::close(results[1]);
  std::string lines;
  char buffer[4096];
  for (ssize_t length; (length = ::read(results[0], buffer, sizeof buffer)) > 0;) lines.append(buffer, length);
  ::close(results[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  fs::permissions(drop, fs::perms::owner_read, fs::perm_options::add);  // for this process to look, and remove it
  ASSERT_TRUE(WIFEXITED(status)) << status;
  ASSERT_NE(WEXITSTATUS(status), 2) << "could not become an unprivileged user";
  ASSERT_NE(WEXITSTATUS(status), 3) << "the unprivileged user could list the folder";
  ASSERT_EQ(WEXITSTATUS(status), 0);

  std::string expected_lines;
  std::vector<std::string> expected_entries;
  for (int i = 0; i < 12; ++i) {
    expected_entries.push_back("T" + std::to_string(i) + ".gpx");
    expected_lines += expected_entries.back() + " \n";
  }
  EXPECT_EQ(lines, expected_lines);
  std::sort(expected_entries.begin(), expected_entries.end());
  EXPECT_EQ(entries_of(drop), expected_entries);  // no temporary, no run file
  SplitRecorder reference;
  split_into(source(), temp / "reference", reference);
  for (const std::string& name : expected_entries) {
    EXPECT_TRUE(read_file(drop / name) == read_file(temp / "reference" / name)) << name;
  }
#endif
}
