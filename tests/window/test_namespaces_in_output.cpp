/*
 * Splits small sources and checks how namespaces appear in the written files: which prefixes are
 * used, where they are declared, and that the parsed content keeps its meaning. Each test hands
 * its XML to split(), which starts a run and returns part of its log, then reads the results back
 * as text or as trees. Prefixes learned from one source stay in force for later runs of the same
 * test, so the order of the split() calls matters.
 */
#include <filesystem>

#include "app_fixture.h"
#include "xml_compare.h"

namespace fs = std::filesystem;

namespace {

// The root start tag of a written file.
std::string root_tag(const fs::path& file) {
  std::string content = read_file(file);
  // The XML declaration ends at the first line break, so the root tag starts just after it.
  // Without a line break, npos + 1 wraps to 0 and the search starts at the beginning. The tag is
  // cut at the first '>', so no attribute value may contain one.
  std::size_t start = content.find('\n') + 1;
  return content.substr(start, content.find('>', start) + 1 - start);
}

const std::string gpx_root =
    "<gpx xmlns='http://www.topografix.com/GPX/1/1' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
    "version='1.1' creator='test' xsi:schemaLocation='http://www.topografix.com/GPX/1/1 gpx.xsd'>";

}  // namespace

class NamespacesInOutputTest : public AppTest {
 protected:
  // Each call overwrites source.gpx, so a test that splits again passes another folder to keep the
  // outputs apart. Element 0 of the result is entry 4 of log_lines().
  std::vector<std::string> split(const std::string& content, const std::string& folder = "out") {
    write_file(temp / "source.gpx", content);
    run_split((temp / "source.gpx").string(), (temp / folder).string());
    return log_texts(4);
  }
};

TEST_F(NamespacesInOutputTest, UsesTheSourcesPrefixesDeclaredOnTheRootOnlyWhereUsed) {
  split(gpx_root + "<trk><name>A</name></trk>"
        "<trk><name>B</name><trkseg><trkpt lat='1' lon='2'><extensions>"
        "<gpxtpx:TrackPointExtension xmlns:gpxtpx='http://www.garmin.com/xmlschemas/TrackPointExtension/v1'>"
        "<gpxtpx:hr>140</gpxtpx:hr></gpxtpx:TrackPointExtension></extensions></trkpt></trkseg></trk></gpx>");
  EXPECT_EQ(root_tag(temp / "out" / "A.gpx"),
            "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            "version=\"1.1\" creator=\"test\" xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 gpx.xsd\">");
  EXPECT_EQ(root_tag(temp / "out" / "B.gpx"),
            "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" "
            "xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v1\" "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            "version=\"1.1\" creator=\"test\" xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 gpx.xsd\">");
  EXPECT_NE(read_file(temp / "out" / "B.gpx").find("<extensions><gpxtpx:TrackPointExtension><gpxtpx:hr>140</gpxtpx:hr>"),
            std::string::npos);
}

TEST_F(NamespacesInOutputTest, AReservedPrefixStopsTheRecordingWithOneWarning) {
  std::vector<std::string> log = split(
      "<ns0:gpx xmlns:ns0='http://www.topografix.com/GPX/1/1' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
      "xsi:schemaLocation='x'><ns0:trk/><ns0:trk><ns0:name>B</ns0:name></ns0:trk></ns0:gpx>");
  EXPECT_EQ(log[0], "네임스페이스 파싱 경고: 접두사 'ns0'은(는) 자동으로 만드는 접두사의 형식(ns + 숫자)이어서 기록하지 않았습니다");
  EXPECT_EQ(log_lines()[4].tag, "warning");
  EXPECT_EQ(log[1], "총 2개의 트랙이 발견되었습니다. 분리 작업을 진행합니다.");
  EXPECT_EQ(root_tag(temp / "out" / "B.gpx"),
            "<ns0:gpx xmlns:ns0=\"http://www.topografix.com/GPX/1/1\" "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:schemaLocation=\"x\">");

  // Declarations before the reserved one are kept; it and the later ones are not.
  split("<gpx xmlns='urn:early'><e:trk xmlns:e='urn:early2'/><trk/><trk xmlns:ns1='urn:r' xmlns:late='urn:late'>"
        "<late:x/></trk></gpx>", "second");
  // e:trk is outside the root's namespace and is not counted, so the trk holding late:x is
  // track_2. An automatic number is the count of namespaces already in the file: urn:early comes
  // first, so urn:late gets ns1, although the source binds ns1 to urn:r.
  EXPECT_EQ(root_tag(temp / "second" / "track_2.gpx"), "<gpx xmlns=\"urn:early\" xmlns:ns1=\"urn:late\">");
}

TEST_F(NamespacesInOutputTest, BindingsCarryOverToLaterRunsAndLaterDeclarationsWin) {
  split("<gpx xmlns='urn:g' xmlns:ext='urn:ext'><trk/><trk><ext:a/></trk></gpx>", "first");
  // The recording of this source stops at ns5, before its own prefix for urn:ext.
  split("<r xmlns='urn:other' xmlns:ns5='urn:x' xmlns:p='urn:ext'><trk/><trk><p:a/></trk></r>", "second");
  // p was not recorded, so urn:ext is written with ext, learned in the first run.
  EXPECT_EQ(root_tag(temp / "second" / "track_2.gpx"), "<r xmlns=\"urn:other\" xmlns:ext=\"urn:ext\">");
  // Here the inner default declaration takes the empty prefix from urn:g.
  split("<r xmlns='urn:g'><trk/><trk><a xmlns='urn:ext'/></trk></r>", "third");
  // A namespace has one prefix and a prefix one namespace: the empty prefix replaces ext for
  // urn:ext, and urn:g, left with none, gets ns0.
  EXPECT_EQ(read_file(temp / "third" / "track_2.gpx"),
            with_native_line_breaks("<?xml version='1.0' encoding='utf-8'?>\n"
                                    "<ns0:r xmlns=\"urn:ext\" xmlns:ns0=\"urn:g\"><ns0:trk><a /></ns0:trk></ns0:r>"));
}

TEST_F(NamespacesInOutputTest, AnUndeclaredDefaultNamespaceLosesTheDefaultBinding) {
  split("<gpx xmlns='http://www.topografix.com/GPX/1/1'><trk><name>A</name></trk>"
        "<trk><name>B</name><extensions><x xmlns=''/></extensions></trk></gpx>");
  // Track A holds no xmlns='' itself, yet loses the default: the declarations of the whole source
  // count before its file is written.
  EXPECT_EQ(read_file(temp / "out" / "A.gpx"),
            with_native_line_breaks("<?xml version='1.0' encoding='utf-8'?>\n"
                                    "<ns0:gpx xmlns:ns0=\"http://www.topografix.com/GPX/1/1\">"
                                    "<ns0:trk><ns0:name>A</ns0:name></ns0:trk></ns0:gpx>"));
}

TEST_F(NamespacesInOutputTest, WrittenFilesMeanTheSameAsTheSourceWhateverTheLearnedPrefixes) {
  // urn:g is learned as the default namespace, yet these documents hold a name in no namespace
  // or an attribute in urn:g, which an unprefixed urn:g would change.
  const std::string content =
      "<gpx xmlns:g='urn:g' xmlns='urn:g'><trk><name>A</name><plain xmlns=''/></trk>"
      "<trk><name>B</name><x g:attr='1'/></trk></gpx>";
  split(content);
  EXPECT_EQ(root_tag(temp / "out" / "A.gpx"), "<ns0:gpx xmlns:ns0=\"urn:g\">");
  const xml::ElementTree source = parse_tree_text(content);
  // With elements counted in document order from the root as 0 (gpx, trk, name, plain, trk), the
  // two tracks are 1 and 4.
  EXPECT_TRUE(same_tree(expected_output(source, std::nullopt, 1), parse_tree_file(temp / "out" / "A.gpx")));
  EXPECT_TRUE(same_tree(expected_output(source, std::nullopt, 4), parse_tree_file(temp / "out" / "B.gpx")));
}
