// Sources and destination folders past 260 characters, the old limit of Windows paths,
// with Hangul in them: the checks the window makes before a run, and the split itself,
// work there as anywhere. On Linux these are just long paths.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/files.h"
#include "split/file_names.h"
#include "split/split_source.h"
#include "split_recorder.h"
#include "temporary_folder.h"
#include "whole_files.h"

namespace fs = std::filesystem;

namespace {

std::size_t characters(const fs::path& path) { return path.u16string().size(); }

// A folder path below `base` of more than 300 characters, none of its names near the
// 255 a name may have.
fs::path long_folder_path(const fs::path& base) {
  fs::path path = base;
  for (int level = 0; characters(path) <= 300; ++level) {
    path /= platform::path_from_utf8("긴 경로 " + std::to_string(level) + " 트랙 분리가 쓰는 폴더");
  }
  return path;
}

// Written through the folder the split also writes through: std::ofstream would not reach
// this far on Windows.
void write_file(const fs::path& folder, const std::string& name, const std::string& bytes) {
  std::error_code error;
  const std::unique_ptr<platform::NewFile> file = platform::Folder(folder).create_new_file(name, error);
  ASSERT_NE(file, nullptr) << platform::error_text(error);
  EXPECT_FALSE(file->write(bytes));
  EXPECT_FALSE(file->close());
}

class LongPaths : public ::testing::Test {
 protected:
  // std::filesystem with this C library stops at 260 characters on Windows: the folders on
  // the way get one-letter names first, so that it can remove the tree.
  void TearDown() override {
    fs::path at = temp;
    for (const fs::path& name : deep.lexically_relative(temp)) {
      platform::Folder(at).rename_without_replacing(platform::path_to_utf8(name), "d");
      at /= "d";
    }
    std::error_code ignored;
    fs::remove_all(temp, ignored);
  }

  const fs::path temp = new_temporary_folder("quillmere-long-");
  const fs::path deep = long_folder_path(temp);
};

TEST_F(LongPaths, FoldersAreMadeAndFoundPastTheOldLimit) {
  ASSERT_EQ(platform::create_folders(deep), std::error_code());
  EXPECT_TRUE(platform::exists(deep));
  EXPECT_EQ(platform::create_folders(deep), std::error_code()) << "a folder that is there already";
  EXPECT_FALSE(platform::exists(deep / platform::path_from_utf8("없는 파일.gpx")));

  write_file(deep, "원본.gpx", "<gpx/>");
  EXPECT_TRUE(platform::exists(deep / platform::path_from_utf8("원본.gpx")));
  EXPECT_NE(platform::create_folders(deep / platform::path_from_utf8("원본.gpx")), std::error_code())
      << "a file where the folder should be";
}

TEST_F(LongPaths, SplitReadsAndWritesPastTheOldLimit) {
  const fs::path source_folder = deep / platform::path_from_utf8("원본 폴더");
  const fs::path out = deep / platform::path_from_utf8("분리된 트랙");
  ASSERT_EQ(platform::create_folders(source_folder), std::error_code());
  ASSERT_EQ(platform::create_folders(out), std::error_code());
  write_file(source_folder, "하루의 기록.gpx",
             "<gpx xmlns='http://www.topografix.com/GPX/1/1'>"
             "<trk><name>아침 라이딩</name></trk><trk><name>아침 라이딩</name></trk><trk><name>저녁 산책</name></trk>"
             "</gpx>");

  // As a person may type them: "/" between names, and a ".." on the way to the source.
  const std::string typed_source = source_folder.generic_u8string() + "/../원본 폴더/하루의 기록.gpx";
  const std::string typed_out = out.generic_u8string();
  SplitRecorder recorder;
  xml::PrefixRegistry registry;
  split::split_source(platform::path_from_utf8(typed_source), platform::path_from_utf8(typed_out), registry,
                      split::file_stem, recorder);

  EXPECT_EQ(recorder.read_error, std::nullopt);
  EXPECT_EQ(recorder.tracks, 3u);
  std::vector<std::string> names;
  for (const split::TrackResult& result : recorder.results) {
    names.push_back(result.filename);
    EXPECT_EQ(result.error, std::nullopt) << result.filename;
  }
  ASSERT_EQ(names, (std::vector<std::string>{"아침 라이딩.gpx", "아침 라이딩_1.gpx", "저녁 산책.gpx"}));
  const char* const tracks[] = {"아침 라이딩", "아침 라이딩", "저녁 산책"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    const fs::path written = out / platform::path_from_utf8(names[i]);
    EXPECT_GT(characters(written), 300u);
    EXPECT_NE(read_file(written).find(std::string("<name>") + tracks[i] + "</name>"), std::string::npos) << written;
  }
}

}  // namespace
