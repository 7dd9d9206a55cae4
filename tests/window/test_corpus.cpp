// Splits every real GPX file of the shared corpus and checks the report and every file.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app_fixture.h"
#include "xml/reader.h"
#include "xml_compare.h"

namespace fs = std::filesystem;

namespace {

struct CorpusFile {
  std::string name;
  std::string exercises;
};

// A manifest that cannot be opened gives an empty list, which the test refuses before its loop.
std::vector<CorpusFile> manifest() {
  std::vector<CorpusFile> files;
  std::ifstream in(fs::path(QUILLMERE_CORPUS_DIR) / "MANIFEST.tsv");
  std::string line;
  std::getline(in, line);  // column names
  while (std::getline(in, line)) {
    std::istringstream columns(line);
    CorpusFile file;
    std::string ignored;
    std::getline(columns, file.name, '\t');
    // Columns two to four are passed over; the fifth says what the file exercises and is used only
    // in the trace of a failure.
    for (int i = 0; i < 3; ++i) std::getline(columns, ignored, '\t');
    std::getline(columns, file.exercises, '\t');
    files.push_back(file);
  }
  return files;
}

}  // namespace

using CorpusTest = AppTest;

// The expected outcome is not stored anywhere: the test parses each source itself and derives from
// the result which report the window owes.
TEST_F(CorpusTest, SplitsEveryRealFileExactly) {
  if (!fs::exists(QUILLMERE_CORPUS_DIR)) GTEST_SKIP() << "no corpus at " << QUILLMERE_CORPUS_DIR << " beside this clone";
  std::vector<CorpusFile> files = manifest();
  ASSERT_FALSE(files.empty());
  int broken = 0, split_files = 0;
  for (const CorpusFile& file : files) {
    SCOPED_TRACE(file.name + ": " + file.exercises);
    const fs::path source = fs::path(QUILLMERE_CORPUS_DIR) / file.name;
    const fs::path out = temp / file.name;
    // Forgets the dialogs of the file before, so that the single box expected below belongs to
    // this run.
    tcl->eval("set ::test::calls [dict create]");
    run_split(source.string(), out.string());
    std::vector<std::string> log = log_texts(4);
    ASSERT_FALSE(log.empty());
    ASSERT_EQ(boxes().size(), 1u);

    std::optional<xml::ElementTree> tree;
    try {
      tree = parse_tree_file(source);
    } catch (const xml::ReadError& e) {
      ++broken;
      // What broke, in Korean, then where, then the reader's own words.
      const std::string where = ": " + std::to_string(e.position().line) + "번째 줄 " +
                                std::to_string(e.position().column) + "번째 글자 (" + e.what() + ")";
      EXPECT_EQ(log.back().rfind("XML 파싱 실패: ", 0), 0u) << log.back();
      EXPECT_NE(log.back().find(where), std::string::npos) << log.back();
      EXPECT_EQ(boxes()[0].title, "오류");
      EXPECT_TRUE(files_in(out).empty());
      continue;
    }
    const SourceParts parts = find_source_parts(*tree);
    // With no track or just one there is nothing to split, and each case has its own closing line.
    if (parts.tracks.size() < 2) {
      EXPECT_EQ(log.back(), parts.tracks.empty() ? "파일 내에서 트랙(<trk>)을 찾을 수 없습니다."
                                                 : "해당 파일에는 이미 1개의 트랙만 존재하여 분리할 필요가 없습니다.");
      EXPECT_TRUE(files_in(out).empty());
      continue;
    }
    ++split_files;
    const std::string total = std::to_string(parts.tracks.size());
    EXPECT_EQ(log.back(), "작업 완료! (성공: " + total + " / 전체: " + total + ")");
    expect_written_files_match(source, out);
  }
  // These floors keep the test from passing when the corpus no longer reaches the broken or the
  // split branch often enough.
  EXPECT_GE(broken, 3);  // the corpus keeps some broken files on purpose
  EXPECT_GE(split_files, 20);
}
