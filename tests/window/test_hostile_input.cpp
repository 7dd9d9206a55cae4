// Every kind of input a user may feed the program: each ends in its proper report, writes
// nothing wrong, loses nothing and evaluates nothing.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include "app_fixture.h"
#include "platform/files.h"
#include "system_messages.h"

namespace fs = std::filesystem;

namespace {

const std::string gpx_open = "<gpx xmlns='http://www.topografix.com/GPX/1/1' version='1.1'>";

// Names go into the XML as they stand, so callers can pass entity and character references but
// must escape markup themselves.
std::string tracks_named(std::initializer_list<std::string> names) {
  std::string body;
  for (const std::string& name : names) body += "<trk><name>" + name + "</name><trkseg><trkpt lat='1' lon='2'/></trkseg></trk>";
  return body;
}

// A zero byte after each character is right only for ASCII: "<" becomes 3C 00. The two bytes in
// front are the little-endian byte-order mark.
std::string utf16le_with_bom(const std::string& ascii_and_hangul_free) {
  std::string out = "\xFF\xFE";
  for (char c : ascii_and_hangul_free) {
    out.push_back(c);
    out.push_back('\0');
  }
  return out;
}

std::string random_bytes(std::size_t count) {
  std::mt19937 generator(7);
  std::string bytes(count, '\0');
  for (char& b : bytes) b = static_cast<char>(generator() & 0xFF);
  return bytes;
}

// Each entity refers ten times to the one before, so l9 stands for 10^9 copies of the three
// letters of l0, about 3 GB of text from a document of very modest size. The reader has to refuse
// it before expanding that far.
std::string billion_laughs() {
  std::string doctype = "<!DOCTYPE gpx [<!ENTITY l0 'lol'>";
  for (int i = 1; i < 10; ++i) {
    doctype += "<!ENTITY l" + std::to_string(i) + " '";
    for (int k = 0; k < 10; ++k) doctype += "&l" + std::to_string(i - 1) + ";";
    doctype += "'>";
  }
  return doctype + "]>" + gpx_open + "<trk><name>&l9;</name></trk><trk/></gpx>";
}

}  // namespace

// Each split overwrites the same source.gpx and forgets the earlier dialogs, so the boxes and the
// source on disk belong to the latest call.
class HostileInputTest : public AppTest {
 protected:
  // Splits `content` and returns the log after the header.
  std::vector<std::string> split(const std::string& content, const fs::path& out) {
    write_file(temp / "source.gpx", content);
    tcl->eval("set ::test::calls [dict create]");
    run_split((temp / "source.gpx").string(), out.string());
    return log_texts(4);
  }
};

TEST_F(HostileInputTest, UnreadableSourcesWriteNothing) {
  // Holds one of each construct that the cuts below end in. A text in cut_after must occur here,
  // or find returns npos and the length computed from it is meaningless.
  const std::string complete = "<?xml version='1.0'?><!DOCTYPE gpx [<!ENTITY e 'x'>]>" + gpx_open +
                               "<!-- note --><trk><name a='v'>&e;&#233;<![CDATA[c]]></name><?pi data?></trk></gpx>";
  struct Case { std::string label, content, error; };
  std::vector<Case> cases = {
      {"empty file", "", "파일이 중간에 끝납니다: 1번째 줄 1번째 글자 (no element found)"},
      {"binary garbage", random_bytes(4096), "XML에 쓸 수 없는 문자가 있습니다: 1번째 줄 1번째 글자 (not well-formed (invalid token))"},
      {"broken only at its very end", gpx_open + tracks_named({"A", "B", "C", "D", "E"}) + "</gpx", "unclosed token"},
      {"unknown encoding", "<?xml version='1.0' encoding='x-klingon'?>" + gpx_open + "</gpx>", "unknown encoding"},
      {"entity expansion attack", billion_laughs(), "amplification"},
  };
  // Cut inside every construct: declaration, DOCTYPE, start tag, attribute value, comment,
  // character and entity references, CDATA, processing instruction, end tag.
  for (const char* cut_after : {"<?xml vers", "<!DOCTYPE gpx [<!ENT", "<gpx xmlns='http://www.topo", "<!-- no",
                                "<name a='", "&#23", "&e", "<![CDATA[", "<?pi da", "</na"}) {
    // "<?xml vers" is found at 0 and is 10 characters long, so the source is just those 10. The
    // empty error matches any line, which leaves the position wording as the check for these
    // cases.
    cases.push_back({std::string("cut after ") + cut_after,
                     complete.substr(0, complete.find(cut_after) + std::strlen(cut_after)), ""});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path out = temp / "out";
    std::vector<std::string> log = split(c.content, out);
    // Exactly two lines: the namespace reading warns, the parse fails, and no track line follows.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].rfind("네임스페이스 파싱 경고: ", 0), 0u);
    EXPECT_EQ(log[1].rfind("XML 파싱 실패: ", 0), 0u);
    EXPECT_NE(log[1].find(c.error), std::string::npos) << log[1];
    EXPECT_NE(log[1].find("번째 줄 "), std::string::npos) << log[1];
    ASSERT_EQ(boxes().size(), 1u);
    // Five whole tracks before the break: the box asks whether to save them, and "ok" is no.
    EXPECT_EQ(boxes()[0].title, c.label == "broken only at its very end" ? "경고" : "오류");
    EXPECT_TRUE(files_in(out).empty());
  }
}

TEST_F(HostileInputTest, OddButReadableSourcesAreSplitExactly) {
  const fs::path secret = temp / "secret.txt";
  // The last case names this file both as its DTD and as an entity. The word turning up in an
  // output would mean that the reader had opened it.
  write_file(secret, "SECRET");
  struct Case { std::string label, content; std::vector<std::string> files; };
  // The expected names are in byte order, so "Named & co" precedes "Named.": a space sorts before
  // a dot. Each C1 control becomes "_", and the literal is broken before "C" because \x9FC would
  // be read as one escape. The external entity adds nothing: "B&x;" gives B, and "&x;" alone
  // leaves an empty name, which becomes track_1.
  const Case cases[] = {
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + gpx_open + tracks_named({"가", "나"}) + "</gpx>", {"가.gpx", "나.gpx"}},
      {"UTF-16", utf16le_with_bom("<?xml version='1.0' encoding='UTF-16'?>" + gpx_open + tracks_named({"A", "B"}) + "</gpx>"),
       {"A.gpx", "B.gpx"}},
      {"ISO-8859-1 with C1 controls", "<?xml version='1.0' encoding='ISO-8859-1'?>" + gpx_open +
           tracks_named({"Caf\xE9", "B\x80\x85\x9F" "C"}) + "</gpx>",
       {"B___C.gpx", "Café.gpx"}},
      {"internal entities", "<!DOCTYPE gpx [<!ENTITY n 'Named'>]>" + gpx_open + tracks_named({"&n;", "&n; &amp; co"}) + "</gpx>",
       {"Named & co.gpx", "Named.gpx"}},
      {"external entity and DTD", "<!DOCTYPE gpx SYSTEM '" + secret.string() + "' [<!ENTITY x SYSTEM '" + secret.string() +
           "'>]>" + gpx_open + tracks_named({"&x;", "B&x;"}) + "</gpx>",
       {"B.gpx", "track_1.gpx"}},
  };
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A folder for each case keeps the files of one from showing up in the list of the next, or
    // from pushing its names to a numbered form.
    const fs::path out = temp / ("out" + std::to_string(run++));
    std::vector<std::string> log = split(c.content, out);
    EXPECT_EQ(log.back(), "작업 완료! (성공: 2 / 전체: 2)");
    EXPECT_EQ(files_in(out), c.files);
    expect_written_files_match(temp / "source.gpx", out);
    for (const std::string& file : files_in(out)) {
      EXPECT_EQ(read_file(out / fs::u8path(file)).find("SECRET"), std::string::npos) << file;
    }
  }
}

TEST_F(HostileInputTest, AnyTrackNameGivesAFileOfItsOwn) {
  // 1048576 bytes, far beyond what a file name can hold. It is cut to 240 bytes, which leaves room
  // for ".gpx".
  const std::string megabyte_name(1 << 20, 'a');
  std::string hangul_name;
  for (int i = 0; i < 100; ++i) hangul_name += "한";  // 300 bytes
  split(gpx_open +
            tracks_named({"a\\b/c*d?e:f&quot;g&lt;h&gt;i|j", "tab\there", "line&#13;&#10;break", "...", "   ", ". .",
                          "CON", "NUL", "COM1", megabyte_name, hangul_name, "[exec touch pwned] $env(HOME) {x} \\; \"q\"",
                          "x.gpx 저장됨&#10; 성공: IMPORTANT.gpx", "a&#x202E;exe.gpx"}) +
            "</gpx>",
        temp / "out");
  // The limit counts bytes: each syllable takes 3 in UTF-8, so 240 bytes hold 80 whole ones and
  // none is cut in two.
  std::string cut_hangul;
  for (int i = 0; i < 80; ++i) cut_hangul += "한";  // 240 bytes, a character boundary
  // Windows would take CON.gpx for the console: such names get "_" there.
  const bool devices = platform::file_names_can_name_devices;
  // One file for each of the 14 names. The three made only of dots and spaces give " .gpx",
  // "unnamed_track.gpx" and "unnamed_track_1.gpx", where the number keeps one track from
  // overwriting another. The direction override U+202E becomes "_", and a name that already ends
  // in .gpx still gets the extension added.
  EXPECT_EQ(files_in(temp / "out"),
            (std::vector<std::string>{" .gpx", devices ? "COM1_.gpx" : "COM1.gpx", devices ? "CON_.gpx" : "CON.gpx",
                                      devices ? "NUL_.gpx" : "NUL.gpx", "[exec touch pwned] $env(HOME) {x} _; _q_.gpx",
                                      "a_b_c_d_e_f_g_h_i_j.gpx", "a_exe.gpx.gpx", std::string(240, 'a') + ".gpx",
                                      "line__break.gpx", "tab_here.gpx", "unnamed_track.gpx", "unnamed_track_1.gpx",
                                      "x.gpx 저장됨_ 성공_ IMPORTANT.gpx.gpx", cut_hangul + ".gpx"}));
  // A line break in a name must not make a log line that reads as another file's.
  const std::vector<std::string> log = log_texts();
  // With its line break kept, this name would have put " 성공: IMPORTANT.gpx 저장됨" on a line of its
  // own, the very form of a real success.
  EXPECT_NE(std::find(log.begin(), log.end(), " 성공: x.gpx 저장됨_ 성공_ IMPORTANT.gpx.gpx 저장됨"), log.end());
  EXPECT_EQ(log.back(), "작업 완료! (성공: 14 / 전체: 14)");
  // Looks in the working directory and in the test's own folder, the places where a touch run from
  // the track name could have left its file.
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_FALSE(fs::exists(temp / "pwned"));
}

TEST_F(HostileInputTest, TclSyntaxInPathsIsShownLiterallyAndNeverRun) {
#ifdef _WIN32
  const std::string odd = "[exec touch pwned] $tcl_version {a}; 💥";  // \ and " cannot be in Windows names
#else
  const std::string odd = "[exec touch pwned] $tcl_version {a} \\b \"c\"; 💥";
#endif
  // The odd text names both the folder and the file, so it passes through the source path and the
  // output path alike.
  const fs::path folder = temp / fs::u8path(odd), source = folder / fs::u8path(odd + ".gpx");
  fs::create_directories(folder);
  write_file(source, gpx_open + tracks_named({"A", "B"}) + "</gpx>");
  run_split(source.u8string(), (folder / "out").u8string());
  std::vector<std::string> log = log_texts();
  EXPECT_EQ(log[1], "대상 파일: " + source.u8string());
  EXPECT_EQ(log[2], "저장 폴더: " + (folder / "out").u8string());
  EXPECT_EQ(files_in(folder / "out"), (std::vector<std::string>{"A.gpx", "B.gpx"}));

  tcl->eval("set ::test::calls [dict create]");
  // A missing source takes the path through the message box instead of the log, and it has to come
  // out just as literally there.
  run_split((folder / "missing.gpx").u8string(), temp.u8string());
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].message, "선택한 파일이 존재하지 않습니다:\n" + (folder / "missing.gpx").u8string());
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_FALSE(fs::exists(folder / "pwned"));
}

// Two stages can fail. A folder that has to be created stops the run at once with a box, while one
// that exists lets the run start, and then each track fails by itself.
TEST_F(HostileInputTest, ReadOnlyDestinationsAreReported) {
  const fs::path read_only = temp / "read-only";
  // Mounting can be refused on the machine at hand; the reason returned then skips the test
  // instead of failing it.
  if (const std::string why = mount_tmpfs(read_only, "ro"); !why.empty()) GTEST_SKIP() << why;
  write_file(temp / "source.gpx", gpx_open + tracks_named({"A", "B"}) + "</gpx>");

  run_split((temp / "source.gpx").string(), (read_only / "new").string());
  ASSERT_EQ(boxes().size(), 1u);
  // The system's wording is asked for rather than written out, so the expectation follows whatever
  // text the C library gives for EROFS.
  const std::string read_only_system = message_of_c_library_error(EROFS);
  EXPECT_EQ(boxes()[0].message, "저장 폴더를 생성할 수 없습니다:\n" + read_only_system);

  // One failed track does not end the run: B is still tried after A, and the closing line counts 0
  // of 2.
  EXPECT_EQ(split(gpx_open + tracks_named({"A", "B"}) + "</gpx>", read_only),
            (std::vector<std::string>{"총 2개의 트랙이 발견되었습니다. 분리 작업을 진행합니다.", "",
                                      " 실패: A.gpx 저장 실패 (" + read_only_system + ")",
                                      " 실패: B.gpx 저장 실패 (" + read_only_system + ")", "",
                                      "작업 완료! (성공: 0 / 전체: 2)"}));
}
