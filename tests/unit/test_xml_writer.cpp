/*
 * Drives the writer with short sequences of calls and compares its output byte for byte. For each
 * element the order is start_element, then declarations and attributes, then text or children,
 * then end_element; the start tag can be finished only once it is known whether content follows,
 * which decides between the short empty form and a pair of tags. write_with sets up sink and
 * writer for one such sequence, and the last test lets write_subtree make the calls from a tree.
 */
#include <string>

#include <gtest/gtest.h>

#include "xml/namespace_prefixes.h"
#include "xml/writer.h"

namespace {

// The empty prefix makes urn:gpx the default namespace, so its elements are written without a
// prefix.
const xml::DocumentPrefixes gpx_prefixes({{"urn:gpx", ""}, {"urn:ext", "gpxtpx"}, {"urn:xsi", "xsi"}});

// `body` is a plain function pointer, so only lambdas that capture nothing can be passed.
std::string write_with(const xml::DocumentPrefixes& prefixes, const char* line_break, void (*body)(xml::XmlWriter&)) {
  xml::StringSink sink;
  xml::XmlWriter writer(sink, prefixes, line_break);
  body(writer);
  return sink.text;
}

}  // namespace

TEST(XmlWriter, WritesDeclarationSortedDeclarationsAndShortEmptyForm) {
  std::string written = write_with(gpx_prefixes, "\n", [](xml::XmlWriter& w) {
    w.declaration();
    w.start_element({"urn:gpx", "gpx"});
    w.namespace_declarations();
    w.attribute({"", "version"}, "1.1");
    w.attribute({"urn:xsi", "schemaLocation"}, "urn:gpx x.xsd");
    w.start_element({"urn:gpx", "trk"});
    w.start_element({"urn:ext", "hr"});
    w.end_element();
    w.start_element({"urn:gpx", "name"});
    w.text("");  // empty text does not make an element non-empty
    w.end_element();
    w.start_element({"urn:gpx", "desc"});
    w.text("x");
    w.end_element();
    w.end_element();
    w.start_element({"", "plain"});
    // The xml prefix is predefined by the namespaces standard, so it needs no entry in the
    // prefixes and no declaration in the output.
    w.attribute({std::string(xml::xml_namespace), "lang"}, "ko");
    w.end_element();
    w.end_element();
  });
  EXPECT_EQ(written,
            "<?xml version='1.0' encoding='utf-8'?>\n"
            "<gpx xmlns=\"urn:gpx\" xmlns:gpxtpx=\"urn:ext\" xmlns:xsi=\"urn:xsi\" version=\"1.1\" "
            "xsi:schemaLocation=\"urn:gpx x.xsd\"><trk><gpxtpx:hr /><name /><desc>x</desc></trk>"
            "<plain xml:lang=\"ko\" /></gpx>");
}

TEST(XmlWriter, EscapesTextAndAttributeValues) {
  std::string written = write_with(gpx_prefixes, "\n", [](xml::XmlWriter& w) {
    w.start_element({"", "a"});
    // A reader turns raw line breaks and tabs in an attribute into spaces, so they must be written
    // as character references. In text only the carriage return needs one, as it would be read
    // back as a line feed. The apostrophe can stay, because values stand in double quotes.
    w.attribute({"", "v"}, "&<>\"'\r\n\tz");
    w.text("&<>\"'\r\n\tz");
    w.end_element();
  });
  EXPECT_EQ(written, "<a v=\"&amp;&lt;&gt;&quot;'&#13;&#10;&#09;z\">&amp;&lt;&gt;\"'&#13;\n\tz</a>");
}

TEST(XmlWriter, WritesLineBreaksOutsideAttributesInTheGivenForm) {
  std::string written = write_with(gpx_prefixes, "\r\n", [](xml::XmlWriter& w) {
    w.declaration();
    w.start_element({"", "a"});
    w.attribute({"", "v"}, "1\n2");
    // Only the line feed takes the given form. The carriage return is data and stays a reference,
    // so "\r\n" comes out as "&#13;" followed by the file's own line break.
    w.text("\n  line\r\n");
    w.end_element();
  });
  EXPECT_EQ(written, "<?xml version='1.0' encoding='utf-8'?>\r\n<a v=\"1&#10;2\">\r\n  line&#13;\r\n</a>");
}

TEST(XmlWriter, EscapesNamespaceUris) {
  const xml::DocumentPrefixes prefixes(std::vector<xml::PrefixBinding>{{"urn:a&\"b", "p"}});
  std::string written = write_with(prefixes, "\n", [](xml::XmlWriter& w) {
    w.start_element({"urn:a&\"b", "r"});
    w.namespace_declarations();
    w.end_element();
  });
  EXPECT_EQ(written, "<p:r xmlns:p=\"urn:a&amp;&quot;b\" />");
}

TEST(XmlWriter, WritesDeepTreesWithoutRecursion) {
  xml::ElementTree tree;
  const std::size_t depth = 200000;
  // A single chain: each element is nested in the one before it, and all but the root are followed
  // by the text "t".
  for (std::size_t i = 0; i < depth; ++i) tree.elements.push_back({{"", "e"}, {}, "", i ? "t" : "", i});
  xml::StringSink sink;
  const xml::DocumentPrefixes none;
  xml::XmlWriter writer(sink, none, "\n");
  xml::write_subtree(writer, tree, 0);
  std::string expected;
  for (std::size_t i = 0; i + 1 < depth; ++i) expected += "<e>";
  expected += "<e />t";
  for (std::size_t i = 0; i + 2 < depth; ++i) expected += "</e>t";
  expected += "</e>";
  EXPECT_EQ(sink.text, expected);
}
