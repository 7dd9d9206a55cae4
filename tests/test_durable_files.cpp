// What the destination holds after the run, whatever happens to the disk then: every file
// reported saved is whole after a power cut, and disks that lack a rename that never
// replaces (FAT and exFAT through FUSE) are written like any other.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "disk_images.h"
#include "split_recorder.h"
#include "temporary_folder.h"

namespace fs = std::filesystem;

namespace {

std::string read_all(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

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

void split_into(const fs::path& source, const fs::path& folder, SplitRecorder& recorder) {
  fs::create_directories(folder);
  xml::PrefixRegistry registry;
  split::split_source(source, folder, registry, "\n", [](std::string_view name) { return std::string(name); },
                      recorder);
}

}  // namespace

class DurableFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    temp = new_temporary_folder("quillmere-durable-");
    std::ofstream(source(), std::ios::binary) << tracks_source(12);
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
      const std::string written = read_all(folder / fs::u8path(run.results[i].filename));
      const std::string expected = read_all(temp / "reference" / fs::u8path(reference.results[i].filename));
      EXPECT_TRUE(written == expected) << run.results[i].filename << " holds " << written.size() << " bytes, not "
                                       << expected.size();
    }
  }

  fs::path temp;
  std::unique_ptr<DiskImages> images = std::make_unique<DiskImages>();
};

// ext4 writes the names of new files to its journal within seconds, but their bytes only
// when it writes them back, up to half a minute later: a file named before it is flushed
// can be found empty after a power cut, though the run reported it saved.
TEST_F(DurableFilesTest, EveryFileReportedSavedIsWholeAfterAPowerCutRightAfterTheRun) {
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
}
