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
#include <optional>
#include <string>
#include <thread>
#include <tuple>

#include <gtest/gtest.h>

#include "disk_images.h"
#include "loopback_share.h"
#include "platform/files.h"
#include "platform/processes.h"
#include "split_recorder.h"
#include "temporary_folder.h"
#include "whole_files.h"

namespace fs = std::filesystem;

namespace {

// `count` tracks of a few dozen KB (`points` points each), named T0, T1 ...; the names in
// `names` instead where given.
std::string tracks_source(int count, const std::vector<std::string>& names = {}, int points_per_track = 500) {
  std::string points;
  for (int i = 0; i < points_per_track; ++i) points += "<trkpt lat='37.5' lon='127.0'><ele>" + std::to_string(i) + "</ele></trkpt>\n";
  std::string source = "<gpx xmlns='http://www.topografix.com/GPX/1/1' version='1.1'>";
  for (int i = 0; i < count; ++i) {
    const std::string name = i < static_cast<int>(names.size()) ? names[i] : "T" + std::to_string(i);
    source += "<trk><name>" + name + "</name><trkseg>" + points + "</trkseg></trk>";
  }
  return source + "</gpx>";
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
  EXPECT_EQ(files_in(folder), expected);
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
  platform::Folder::lacks_safe_renames.on = true;
  expect_split_beside_a_users_files(temp / "out", temp, "산책 🚴");
  platform::Folder::lacks_safe_renames.on = false;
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

// A run that could not clean up (killed outright, a power cut) leaves its run file. The next
// run of the same computer removes that run's files once its process is gone and its lock
// free: its temporaries, and each file it was filling that is still the one it created.
// A user's file of such a name stays, and so does everything of a run that may live, of
// another computer's run, of a run file that does not say whose it is, and temporaries
// without a run file.
TEST_F(DurableFilesTest, TheNextRunRemovesOnlyWhatRunsOfThisComputerThatEndedLeft) {
  const fs::path out = temp / "out";
  fs::create_directories(out);
  const platform::Folder folder(out);
  const std::string host = platform::host_name(), self = std::to_string(platform::process_id());
  const std::string gone = "4194305";  // above every process id Linux gives
  const std::optional<std::string> own_start = platform::process_start(platform::process_id());
  ASSERT_TRUE(own_start);
  struct Case {
    const char* run;
    std::string header;
    bool locked, swept;
  };
  const Case cases[] = {
      {"a", "run " + gone + " 1 " + host, false, true},
      {"b", "run " + self + " another-start " + host, false, true},  // its id given to this process since
      {"c", "run " + self + " " + *own_start + " " + host, false, false},
      {"d", "run " + gone + " 1 " + host, true, false},  // held by a process this one cannot see
      {"e", "run " + gone + " 1 elsewhere", false, false},  // a share may not show its locks here
      {"f", "", false, false},  // an older program's, or one that is starting
  };
  std::vector<std::unique_ptr<platform::LockedFile>> held;
  for (const Case& c : cases) {
    const std::string run = std::string(".quillmere-00000000000000a") + c.run, filling = std::string("Cut-") + c.run + ".gpx";
    write_file(out / (run + "-0.part"), "<gpx>being written");
    write_file(out / filling, "<gpx>cut");
    std::string text = c.header.empty() ? "" : c.header + "\n=" + folder.file_id(filling) + " " + filling + "\n";
    if (c.run == std::string("a")) {
      write_file(out / "Ride.gpx", "");               // the user's, made after the run's went
      write_file(out / "Track.gpx", "<gpx>whole</gpx>");  // filled, flushed and kept
      write_file(temp / "outside.gpx", "");           // a run file is no reason to reach out of its folder
      fs::create_directory(out / ".quillmere-00000000000000ff.claim");  // the claim of a name being filled
      text += "=1-1 Ride.gpx\n=" + folder.file_id("Track.gpx") + " Track.gpx\n-Track.gpx\n=" +
              folder.file_id("../outside.gpx") + " ../outside.gpx\n=" +
              folder.file_id(".quillmere-00000000000000ff.claim") + " .quillmere-00000000000000ff.claim\n";
    }
    std::error_code error;
    if (c.locked) {
      held.push_back(folder.create_locked_file(run + ".run", error));
      ASSERT_TRUE(held.back()) << error.message();
      ASSERT_FALSE(held.back()->append(text));
    } else {
      write_file(out / (run + ".run"), text);
    }
  }
  write_file(out / ".quillmere-00000000000000cc-3.part", "no run file");

  SplitRecorder run;
  split_into(source(), out, run);
  EXPECT_EQ(run.results.size(), 12u);
  std::vector<std::string> expected{".quillmere-00000000000000cc-3.part", "Ride.gpx", "Track.gpx"};
  for (const Case& c : cases) {
    if (c.swept) continue;
    const std::string run_name = std::string(".quillmere-00000000000000a") + c.run;
    expected.insert(expected.end(), {run_name + "-0.part", run_name + ".run", std::string("Cut-") + c.run + ".gpx"});
  }
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> left;
  for (const std::string& name : files_in(out)) {
    if (name.front() != 'T' || name == "Track.gpx") left.push_back(name);
  }
  EXPECT_EQ(left, expected);
  EXPECT_EQ(read_file(out / "Track.gpx"), "<gpx>whole</gpx>");
  EXPECT_TRUE(fs::exists(temp / "outside.gpx"));
}

// Two computers split into one share at once: computer B's whole run comes in at each step
// of A's naming in turn, into `as_a` as B sees it (`as_b`). Whichever step it is, neither run
// replaces or removes a file of the other's, and every file reported saved holds the track
// it is named after.
void expect_two_computers_apart(const fs::path& temp, const fs::path& as_a, const fs::path& as_b) {
  auto& seam = platform::Folder::lacks_safe_renames;
  struct Restore {
    platform::Folder::AnswersWithoutSafeRenames& to;
    ~Restore() {
      to.between_steps = nullptr;
      to.computer.clear();
    }
  } restore{seam};
  // The same names, other bytes.
  write_file(temp / "a.gpx", tracks_source(4, {}, 500));
  write_file(temp / "b.gpx", tracks_source(4, {}, 400));
  SplitRecorder reference_a, reference_b;
  split_into(temp / "a.gpx", temp / "reference-a", reference_a);
  split_into(temp / "b.gpx", temp / "reference-b", reference_b);
  int steps = 0;
  for (int at = 1;; ++at) {
    SCOPED_TRACE("B's run at A's step " + std::to_string(at));
    const std::string folder = "run-" + std::to_string(at);
    int step = 0;
    bool b_ran = false;
    SplitRecorder a, b;
    // Steps are counted on the thread that names files; readers that make temporaries
    // beside it are not steps of the naming.
    seam.between_steps = [&, naming_thread = std::this_thread::get_id()] {
      if (std::this_thread::get_id() != naming_thread || ++step != at || b_ran) return;
      b_ran = true;
      seam.computer = "computer-b";
      split_into(temp / "b.gpx", as_b / folder, b);
      seam.computer = "computer-a";
    };
    seam.computer = "computer-a";
    split_into(temp / "a.gpx", as_a / folder, a);
    if (!b_ran) break;
    steps = at;
    std::vector<std::string> saved;
    for (const auto& [run, reference, name] : {std::tuple{&a, &reference_a, "a"}, std::tuple{&b, &reference_b, "b"}}) {
      ASSERT_EQ(run->results.size(), 4u);
      for (std::size_t i = 0; i < 4; ++i) {
        const split::TrackResult& result = run->results[i];
        if (result.error) {
          ADD_FAILURE() << name << "'s " << result.filename << ": " << *result.error;
          continue;
        }
        saved.push_back(result.filename);
        if (read_file(as_a / folder / result.filename) !=
            read_file(temp / ("reference-" + std::string(name)) / reference->results[i].filename)) {
          ADD_FAILURE() << name << "'s " << result.filename << " holds another's track";
        }
      }
    }
    std::sort(saved.begin(), saved.end());
    EXPECT_EQ(files_in(as_a / folder), saved);  // no name twice, nothing else left
  }
  // At least two steps of each file: once it is created and its id recorded, and before its end.
  EXPECT_GE(steps, 8) << "B's run came in at too few of A's steps: were names given by copying?";
}

// The share through FUSE as the seam makes it: no rename that never replaces, no links, a
// lock taken through one client unseen by another, and a create that another client's run
// can come into between its look at the name and its open.
TEST_F(DurableFilesTest, TwoComputersSplittingIntoOneShareNeverTouchEachOthersFiles) {
  auto& share = platform::Folder::lacks_safe_renames;
  struct AsShare {
    platform::Folder::AnswersWithoutSafeRenames& seam;
    ~AsShare() { seam.on = seam.shared = false; }
  } as_share{share};
  share.on = share.shared = true;
  expect_two_computers_apart(temp, temp / "share", temp / "share");
}

// A real one: Samba, and each computer a client of its own through smbnetfs.
TEST_F(DurableFilesTest, TwoComputersSplittingIntoOneSambaShareNeverTouchEachOthersFiles) {
  LoopbackShare share;
  if (const std::string why = share.start(temp / "samba", 2); !why.empty()) GTEST_SKIP() << why;
  expect_two_computers_apart(temp, share.client(0), share.client(1));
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
  EXPECT_EQ(files_in(disk / "out"), left);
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
  EXPECT_EQ(files_in(drop), expected_entries);  // no temporary, no run file
  SplitRecorder reference;
  split_into(source(), temp / "reference", reference);
  for (const std::string& name : expected_entries) {
    EXPECT_TRUE(read_file(drop / name) == read_file(temp / "reference" / name)) << name;
  }
#endif
}
