/*
 * Runs the split on small GPX sources and checks what it leaves behind: the log lines with their
 * tags, the message boxes and the files in the output folder. The fixture's helper saves a source
 * under a fixed name, runs the split and hands back the log without its header, so a test's
 * indexes count from the line after it. The recorded boxes add up over the runs of one test, while
 * the log begins anew with each run. Expected files are given as literal text where the exact
 * bytes matter, and otherwise as trees derived from the parsed source.
 */
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include <sys/stat.h>

#include "app_fixture.h"
#include "gpx_sources.h"
#include "system_messages.h"
#include "xml_compare.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* gpx11 = "http://www.topografix.com/GPX/1/1";

// The sources here name the program that wrote them; their tracks hold no point.
std::string gpx_of(const std::string& body) { return gpx(body, " creator='test'"); }
// The name goes into the markup unescaped, so a caller has to pass text that is already valid XML.
// The empty segment gives the track a child besides its name without any points.
std::string bare_track(const std::string& name) { return "<trk><name>" + name + "</name><trkseg/></trk>"; }

}  // namespace

// Fixture for splits from source.gpx into out/, both inside the test's temporary folder. A second
// call of split() replaces the source but leaves out/ as the first run left it, which the tests of
// taken names rely on.
class SplitRunTest : public AppTest {
 protected:
  // Splits `content` saved as source.gpx into out/ and returns the log after the header.
  std::vector<std::string> split(const std::string& content) {
    write_file(temp / "source.gpx", content);
    run_split((temp / "source.gpx").string(), out().string());
    // Four header lines come first in the log, so index 0 here is index 4 of log_lines(). In a run
    // that writes files, 0 is the count of tracks, 1 a blank line, and the first track's result is
    // at 2, or 6 in log_lines().
    return log_texts(4);
  }
  // Only forms the path. A test may therefore put a plain file, a folder with entries or a mounted
  // file system there before the run.
  fs::path out() const { return temp / "out"; }
};

// Two tracks share the name A, so names collide within one run, and running the same source again
// makes them collide with files from an earlier run.
TEST_F(SplitRunTest, WritesOneFilePerTrackAndNeverOverwrites) {
  const std::string source = gpx_of(bare_track("A") + bare_track("B") + bare_track("A"));
  EXPECT_EQ(split(source), (std::vector<std::string>{
                               "총 3개의 트랙이 발견되었습니다. 분리 작업을 진행합니다.", "",
                               " 성공: A.gpx 저장됨", " 성공: B.gpx 저장됨", " 성공: A_1.gpx 저장됨", "",
                               "작업 완료! (성공: 3 / 전체: 3)"}));
  std::vector<LogLine> lines = log_lines();
  EXPECT_EQ(lines[4].tag, "info");
  EXPECT_EQ(lines[6].tag, "success");
  EXPECT_EQ(lines.back().tag, "success");
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].icon, "info");
  EXPECT_EQ(boxes()[0].title, "완료");
  EXPECT_EQ(boxes()[0].message, "트랙 분리가 완료되었습니다!\n(성공: 3 / 전체: 3)");
  // Read before the second run, so that the comparison at the end shows the first file kept its
  // content and not merely its name.
  const std::string first_a = read_file(out() / "A.gpx");

  // A.gpx and A_1.gpx are taken by now, so the first track becomes A_2, B becomes B_1 and the last
  // track A_3. Index 2 is the first track's line.
  EXPECT_EQ(split(source)[2], " 성공: A_2.gpx 저장됨");
  EXPECT_EQ(files_in(out()), (std::vector<std::string>{"A.gpx", "A_1.gpx", "A_2.gpx", "A_3.gpx", "B.gpx", "B_1.gpx"}));
  EXPECT_EQ(read_file(out() / "A.gpx"), first_a);
}

// Pins the output text itself, which a comparison of trees would not do: double quotes around
// attributes, a space before the slash of an empty element, and a carriage return kept as a
// character reference. The waypoint, the comment and the document type are dropped. The white
// space after the metadata and after the track stays, which is why the closing root tag is
// indented.
TEST_F(SplitRunTest, WritesTheExactFormOfEachFile) {
  split("<?xml version=\"1.0\"?>\n<!DOCTYPE gpx>\n<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\">\n"
        "  <metadata><name>Year &amp; more</name><desc>a&#13;&#10;b</desc><link href='x?a=1&amp;b=&quot;2&quot;'/></metadata>\n"
        "  <wpt lat='1' lon='2'/>\n"
        "  <trk><name>Run</name><!-- c --><trkseg><trkpt lat=\"1\" lon=\"2\"><ele>3</ele></trkpt></trkseg></trk>\n"
        "  <trk><name>Other</name></trk>\n</gpx>");
  EXPECT_EQ(read_file(out() / "Run.gpx"),
            with_native_line_breaks("<?xml version='1.0' encoding='utf-8'?>\n"
                                    "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\">"
                                    "<metadata><name>Year &amp; more</name><desc>a&#13;\nb</desc>"
                                    "<link href=\"x?a=1&amp;b=&quot;2&quot;\" /></metadata>\n  "
                                    "<trk><name>Run</name><trkseg><trkpt lat=\"1\" lon=\"2\"><ele>3</ele>"
                                    "</trkpt></trkseg></trk>\n  </gpx>"));
}

// Each track is one naming rule, and a fallback name carries the track's position among all
// tracks, as in track_8 for the eighth. White space around a name is trimmed before the dots are:
// ". x ." has none outside its dots, so it ends as " x " with its inner spaces kept.
TEST_F(SplitRunTest, NamesTracksByNameOrPosition) {
  split(gpx_of("<trk/>"                                    // no name: track_1
            "<trk><name></name></trk>"                  // empty: track_2
            "<trk><name><b>x</b>y</name></trk>"         // only a child element: track_3
            "<trk><name>  </name></trk>"                // white space only
            "<trk><desc/><name> a/b:c </name><name>second</name></trk>"
            "<trk><name>..hidden..</name></trk>"
            "<trk><name>. x .</name></trk>"
            "<trk><extensions><name>not direct</name></extensions></trk>"
            "<trk><name>산책 💥 [x] $y {z}</name></trk>"
            "<trk><name>a<!-- joined -->b</name></trk>"));
  // The list is in the order of the file names, not of the tracks, so it shows which names came
  // out but not which track got which.
  EXPECT_EQ(files_in(out()),
            (std::vector<std::string>{" x .gpx", "a_b_c.gpx", "ab.gpx", "hidden.gpx", "track_1.gpx", "track_2.gpx",
                                      "track_3.gpx", "track_8.gpx", "unnamed_track.gpx", "산책 💥 [x] $y {z}.gpx"}));
  // Four header lines, the count and the blank line come before the results, so offset 8 after
  // them is the ninth track, the one with the emoji.
  EXPECT_EQ(log_texts().at(4 + 2 + 8), " 성공: 산책 💥 [x] $y {z}.gpx 저장됨");
}

TEST_F(SplitRunTest, TracksReadSideBySideAreNamedAndReportedInDocumentOrder) {
  // Long and short tracks of one name mixed, so that tracks finish out of order.
  std::string tracks, expected_log;
  // Each seventh track from the first is long, 18 of the 120. The number element holds the track's
  // index, so a file can be matched to its track although all share one name.
  for (int i = 0; i < 120; ++i) {
    std::string points(i % 7 == 0 ? 4000 : 1, ' ');
    // Each replacement puts 24 characters in place of one, so the text grows by 23 while p moves
    // on by 40. The 4000 spaces thus yield 236 points, and the single space yields one. The step
    // is longer than a point, so no replacement cuts into the one before.
    for (std::size_t p = 0; p < points.size(); p += 40) points.replace(p, 1, "<trkpt lat='1' lon='2'/>");
    tracks += "<trk><name>Run</name><number>" + std::to_string(i) + "</number><trkseg>" + points + "</trkseg></trk>\n";
  }
  const std::vector<std::string> log = split(gpx_of(tracks));
  for (int i = 0; i < 120; ++i) {
    // The first track takes the plain name and track i the suffix _i. This holds only if names are
    // given out in document order, whatever order the tracks finish in.
    const std::string file = i == 0 ? "Run.gpx" : "Run_" + std::to_string(i) + ".gpx";
    EXPECT_EQ(log.at(2 + i), " 성공: " + file + " 저장됨");
    EXPECT_NE(read_file(out() / fs::u8path(file)).find("<number>" + std::to_string(i) + "</number>"), std::string::npos) << file;
  }
}

// The three that count are deep, outer and inner: a track within extensions or within another
// track is split too. The one with an empty namespace and the one in a foreign namespace are
// passed over.
TEST_F(SplitRunTest, FindsTracksOnlyInTheRootNamespaceAtAnyDepth) {
  std::vector<std::string> log = split(
      gpx_of("<trk xmlns=''><name>plain</name></trk><extensions><trk><name>deep</name></trk></extensions>"
          "<x:trk xmlns:x='urn:other'/><trk><name>outer</name><trk><name>inner</name></trk>tail</trk>"));
  EXPECT_EQ(log[0], "총 3개의 트랙이 발견되었습니다. 분리 작업을 진행합니다.");
  EXPECT_EQ(files_in(out()), (std::vector<std::string>{"deep.gpx", "inner.gpx", "outer.gpx"}));
  EXPECT_EQ(log[3], " 성공: outer.gpx 저장됨");  // reported in document order
  EXPECT_EQ(log[4], " 성공: inner.gpx 저장됨");
  const xml::ElementTree source = parse_tree_file(temp / "source.gpx");
  const xml::ElementTree outer = parse_tree_file(out() / "outer.gpx");
  // Elements are numbered in document order from the root at 0: plain's track is 1, extensions 3,
  // deep's track 4, the foreign one 6, outer 7 and inner 9. There is no metadata, hence nullopt.
  EXPECT_TRUE(same_tree(expected_output(source, std::nullopt, 7), outer));
  EXPECT_TRUE(same_tree(expected_output(source, std::nullopt, 9), parse_tree_file(out() / "inner.gpx")));
}

// The source gathers what a rewrite loses easily: a byte order mark, CDATA, prefixed namespaces,
// root attributes and text after a track. The tab and the carriage return are written as
// references because a parser turns a literal tab in an attribute into a space, and a literal CR
// LF into a single line feed.
TEST_F(SplitRunTest, KeepsEverythingOfRootMetadataAndTrack) {
  const std::string content =
      "\xEF\xBB\xBF<?xml version='1.0' encoding='UTF-8'?>\r\n"
      "<gpx xmlns='http://www.topografix.com/GPX/1/1' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
      "xmlns:g='http://www.garmin.com/xmlschemas/TrackPointExtension/v1' xsi:schemaLocation='a b' "
      "xml:lang='ko'>\r\n<metadata><name><![CDATA[<연간>]]></name><extensions><g:x a='&#9;'/></extensions></metadata>"
      "\r\n<trk><name>1</name><trkseg><trkpt lat='1' lon='2'><extensions><g:TrackPointExtension><g:hr>150</g:hr>"
      "</g:TrackPointExtension></extensions></trkpt></trkseg></trk> after one \r\n"
      "<trk><name>2</name><desc>line1\r\nline2 &#13;&#10; 🚴</desc></trk>\r\n</gpx>";
  split(content);
  const xml::ElementTree source = parse_tree_text(content);
  // The metadata is element 1, right after the root. The end of a subtree is the index of the next
  // element behind it, so the end of the metadata is the first track and the end of that track is
  // the second.
  std::size_t metadata = 1, first = source.subtree_end(1), second = source.subtree_end(first);
  EXPECT_TRUE(same_tree(expected_output(source, metadata, first), parse_tree_file(out() / "1.gpx")));
  EXPECT_TRUE(same_tree(expected_output(source, metadata, second), parse_tree_file(out() / "2.gpx")));
}

// The output keeps the source's own GPX 1.0 namespace and version. The time element stands
// directly under the root, where only metadata and the track are carried over, so it is left out.
TEST_F(SplitRunTest, GpxWithoutMetadataGetsRootAndTrackOnly) {
  split("<gpx xmlns='http://www.topografix.com/GPX/1/0' version='1.0'><time>t</time>" + bare_track("A") + bare_track("B") +
        "</gpx>");
  EXPECT_EQ(read_file(out() / "A.gpx"),
            with_native_line_breaks("<?xml version='1.0' encoding='utf-8'?>\n<gpx xmlns=\"http://www.topografix.com/GPX/1/0\" "
                                    "version=\"1.0\"><trk><name>A</name><trkseg /></trk></gpx>"));
}

TEST_F(SplitRunTest, OneTrackOrNoneWritesNothing) {
  EXPECT_EQ(split(gpx_of(bare_track("only"))),
            std::vector<std::string>{"해당 파일에는 이미 1개의 트랙만 존재하여 분리할 필요가 없습니다."});
  EXPECT_EQ(log_lines().back().tag, "warning");
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].icon, "info");
  EXPECT_EQ(boxes()[0].title, "알림");
  EXPECT_EQ(boxes()[0].message, "해당 파일은 단일 트랙 파일입니다.");

  // The track here lies in a foreign namespace, so it counts as none. The box of the first run is
  // still recorded, which makes this one the second.
  EXPECT_EQ(split(gpx_of("<rte/><trk xmlns='urn:x'/>")), std::vector<std::string>{"파일 내에서 트랙(<trk>)을 찾을 수 없습니다."});
  EXPECT_EQ(log_lines().back().tag, "error");
  ASSERT_EQ(boxes().size(), 2u);
  EXPECT_EQ(boxes()[1].icon, "warning");
  EXPECT_EQ(boxes()[1].title, "경고");
  EXPECT_EQ(boxes()[1].message, "해당 GPX 파일에 트랙 정보가 없습니다.");
  EXPECT_TRUE(files_in(out()).empty());
}

// The second case has its stray character behind three whole tracks, so the person is asked about
// saving them. The first has no track to save and gets a plain error. Both log the same failure
// twice, as a warning and then as an error.
TEST_F(SplitRunTest, UnreadableSourcesAreReportedBeforeAnythingIsWritten) {
  // A source broken after whole tracks asks whether to save them; the test's boxes answer
  // "ok", which is no.
  struct Case { std::string content, error, icon, title, message; };
  const Case cases[] = {
      {"not xml at all", "XML 문서가 아니거나 형식이 맞지 않습니다: 1번째 줄 1번째 글자 (syntax error)", "error", "오류",
       "GPX 파일을 읽을 수 없습니다.\nXML 문서가 아니거나 형식이 맞지 않습니다: 1번째 줄 1번째 글자 (syntax error)"},
      {gpx_of(bare_track("A") + bare_track("B") + bare_track("C")) + "<",
       "파일이 중간에 끝납니다: 2번째 줄 185번째 글자 (unclosed token)", "warning", "경고",
       "GPX 파일이 2번째 줄 185번째 글자에서 손상되었습니다.\n그 앞의 온전한 트랙 3개를 저장할까요?\n"
       "파일이 중간에 끝납니다: 2번째 줄 185번째 글자 (unclosed token)"},
  };
  for (const Case& c : cases) {
    // Forgets the boxes of the case before, so that exactly one box is expected in each round.
    tcl->eval("set ::test::calls [dict create]");
    EXPECT_EQ(split(c.content), (std::vector<std::string>{"네임스페이스 파싱 경고: " + c.error, "XML 파싱 실패: " + c.error}));
    std::vector<LogLine> lines = log_lines();
    EXPECT_EQ(lines[4].tag, "warning");
    EXPECT_EQ(lines[5].tag, "error");
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].icon, c.icon);
    EXPECT_EQ(boxes()[0].title, c.title);
    EXPECT_EQ(boxes()[0].message, c.message);
    EXPECT_TRUE(files_in(out()).empty());
  }
  // Entries that pass the existence check but are no regular file; a pipe that nothing
  // writes to would hold a read, or even its open, for good.
#ifdef _WIN32
  const std::pair<fs::path, std::string> not_files[] = {{temp, "Is a directory"}};
#else
  ASSERT_EQ(mkfifo((temp / "pipe.gpx").c_str(), 0600), 0) << std::strerror(errno);
  const std::pair<fs::path, std::string> not_files[] = {
      {temp, message_of_c_library_error(EISDIR)}, {temp / "pipe.gpx", "일반 파일이 아닙니다"}, {"/dev/null", "일반 파일이 아닙니다"}};
#endif
  for (const auto& [path, error] : not_files) {
    run_split(path.string(), out().string());
    EXPECT_EQ(log_texts(4).back(), "XML 파싱 실패: " + error) << path;
  }
  EXPECT_TRUE(files_in(out()).empty());
}

// The reader's message stays as it is; a sentence after it says what the source's character
// encoding has to do with the failure, in the same line of the log and beneath it in the box.
TEST_F(SplitRunTest, ReadFailuresSayWhatTheEncodingHasToDoWithThem) {
  // The first error points at the encoding's name: 30 characters come before it, so it starts at
  // 31. In the second, the opening tags of the track and its name take 11 characters, and the
  // first byte that is not UTF-8 is the 12th.
  struct Case { std::string content, error, sentence; };
  const Case cases[] = {
      {"<?xml version='1.0' encoding='x-mac-klingon'?>\n<gpx/>",
       "문자 인코딩을 읽을 수 없습니다: 1번째 줄 31번째 글자 (unknown encoding)",
       "지원하지 않는 문자 인코딩입니다: x-mac-klingon"},
      // "한강" in EUC-KR, no encoding declared.
      {"<gpx xmlns='http://www.topografix.com/GPX/1/1'>\n<trk><name>\xC7\xD1\xB0\xAD</name></trk></gpx>",
       "XML에 쓸 수 없는 문자가 있습니다: 2번째 줄 12번째 글자 (not well-formed (invalid token))",
       "파일이 UTF-8이 아닌 다른 문자 인코딩(예: EUC-KR)으로 저장되었을 수 있습니다."},
  };
  for (const Case& c : cases) {
    tcl->eval("set ::test::calls [dict create]");
    // The sentence about the encoding follows only the last line; the warning before it carries
    // the bare error.
    EXPECT_EQ(split(c.content), (std::vector<std::string>{"네임스페이스 파싱 경고: " + c.error,
                                                        "XML 파싱 실패: " + c.error + " — " + c.sentence}));
    EXPECT_EQ(log_lines().back().tag, "error");
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].icon, "error");
    EXPECT_EQ(boxes()[0].message, "GPX 파일을 읽을 수 없습니다.\n" + c.error + "\n" + c.sentence);
    EXPECT_TRUE(files_in(out()).empty());
  }
}

TEST_F(SplitRunTest, EveryWriteFailsWhenTheDestinationIsAFile) {
  // An empty regular file takes the place of the output folder, so no path beneath it can be
  // opened or created.
  write_file(out(), "");
  const std::string no_folder = message_of_path_through_a_file();
  EXPECT_EQ(split(gpx_of(bare_track("A") + bare_track("B"))),
            (std::vector<std::string>{"총 2개의 트랙이 발견되었습니다. 분리 작업을 진행합니다.", "",
                                      " 실패: A.gpx 저장 실패 (" + no_folder + ")", " 실패: B.gpx 저장 실패 (" + no_folder + ")", "",
                                      "작업 완료! (성공: 0 / 전체: 2)"}));
  EXPECT_EQ(log_lines()[6].tag, "error");
  EXPECT_EQ(log_lines().back().tag, "error");  // a run that wrote nothing does not end in green
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].icon, "error");
  EXPECT_EQ(boxes()[0].title, "오류");
  EXPECT_EQ(boxes()[0].message, "트랙을 하나도 저장하지 못했습니다.\n(성공: 0 / 전체: 2)");
}

// A name counts as taken whatever holds it: a folder, a link that leads nowhere or a regular file.
// A.gpx and A_1.gpx are both taken, so the track A becomes A_2, and B becomes B_1 beside the
// folder.
TEST_F(SplitRunTest, TakenNamesOfAnyKindAreSkipped) {
  fs::create_directories(out() / "B.gpx");
#ifdef _WIN32
  fs::create_directories(out() / "A.gpx");  // links need privileges on Windows
#else
  fs::create_symlink(temp / "nowhere", out() / "A.gpx");  // dangling: writing through it would leave the folder
#endif
  write_file(out() / "A_1.gpx", "keep");
  split(gpx_of(bare_track("A") + bare_track("B")));
  EXPECT_EQ(files_in(out()), (std::vector<std::string>{"A.gpx", "A_1.gpx", "A_2.gpx", "B.gpx", "B_1.gpx"}));
  // A write that followed the dangling link would have created its target, so the target's absence
  // shows that the link was not written through.
  EXPECT_FALSE(fs::exists(temp / "nowhere"));
  EXPECT_EQ(read_file(out() / "A_1.gpx"), "keep");
}

// Source and output share a folder here, so the split is run directly instead of through the
// helper, which would write into out/. The source's own file name is taken and the track gets
// source_1.gpx.
TEST_F(SplitRunTest, ATrackNamedLikeTheSourceInItsFolderLeavesTheSourceAlone) {
  const std::string content = gpx_of(bare_track("source") + bare_track("B"));
  write_file(temp / "source.gpx", content);
  run_split((temp / "source.gpx").string(), temp.string());
  EXPECT_TRUE(fs::exists(temp / "source_1.gpx"));
  EXPECT_EQ(read_file(temp / "source.gpx"), content);
}

TEST_F(SplitRunTest, AFileThatCannotBeWrittenCompletelyIsRemovedAndTheRunGoesOn) {
  // A file system of 64 KiB fills up inside the second track. The document type
  // declaration makes the split go the exact way, so the tracks are written one after the other:
  // the first fits, the second does not and is removed, and the third fits in its place.
  if (const std::string why = mount_tmpfs(out(), "size=64k"); !why.empty()) {
    GTEST_SKIP() << why;
  }
  std::string points;
  // Each point takes 49 characters besides its number, so the 2000 points come to about 105,000
  // bytes, well over the 65,536 that the file system holds.
  for (int i = 0; i < 2000; ++i) points += "<trkpt lat='37.5' lon='127.0'><ele>" + std::to_string(i) + "</ele></trkpt>";
  std::string source = gpx_of(bare_track("A") + "<trk><name>B</name><trkseg>" + points + "</trkseg></trk>" + bare_track("C"));
  // A document type declaration has to stand before the root element, so it is inserted at the
  // root's opening tag.
  source.insert(source.find("<gpx"), "<!DOCTYPE gpx>\n");
  std::vector<std::string> log = split(source);
  // The first two lines, the count and the blank, are compared with themselves, so only the lines
  // from the first result on are checked here.
  EXPECT_EQ(log, (std::vector<std::string>{log[0], log[1], " 성공: A.gpx 저장됨",
                                           " 실패: B.gpx 저장 실패 (" + message_of_c_library_error(ENOSPC) + ")", " 성공: C.gpx 저장됨", "",
                                           "작업 완료! (성공: 2 / 전체: 3)"}));
  EXPECT_EQ(log_lines()[4 + 3].tag, "error");
  // The end has three grades: success when every track was saved, warning when only some were, as
  // here, and error when none was.
  EXPECT_EQ(log_lines().back().tag, "warning");
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].icon, "warning");
  EXPECT_EQ(boxes()[0].title, "완료");
  EXPECT_EQ(boxes()[0].message, "트랙 분리가 끝났지만 일부 트랙을 저장하지 못했습니다.\n(성공: 2 / 전체: 3)");
  EXPECT_EQ(files_in(out()), (std::vector<std::string>{"A.gpx", "C.gpx"}));  // no partial file is left
  expect_written_files_match(temp / "source.gpx", out());
}
