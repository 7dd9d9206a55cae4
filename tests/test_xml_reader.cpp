/*
 * Checks the XML reader by the events it hands to a handler and by the errors it throws. EventLog
 * turns each event into a string, so that a whole parse can be compared with one list; read_events
 * returns that list, and read_error returns the message of a failed parse. Besides plain
 * documents, the tests cover chunk boundaries, entities, deep nesting and a handler that throws.
 */
#include <string>
#include <vector>

#include <expat.h>
#include <gtest/gtest.h>

#include "small_stack.h"
#include "system_messages.h"
#include "xml/reader.h"

namespace {

// Every event as one line of text, adjacent text pieces joined.
class EventLog final : public xml::ReadHandler {
 public:
  void start_element(xml::NameView name, xml::Attributes attributes) override {
    std::string line = "start {" + std::string(name.ns) + "}" + std::string(name.local);
    for (xml::AttributeView a : attributes) {
      line += " {" + std::string(a.name.ns) + "}" + std::string(a.name.local) + "=" + std::string(a.value);
    }
    add(line);
  }
  void end_element() override { add("end"); }
  void text(std::string_view data) override {
    // The parser may deliver one run of text in several calls, so pieces are joined to keep the
    // result independent of where it was cut. Searching backwards from position 0 tests for the
    // prefix alone.
    if (events.empty() || events.back().rfind("text ", 0) != 0) events.push_back("text ");
    events.back().append(data);
  }
  void namespace_declaration(std::string_view prefix, std::string_view uri) override {
    add("ns " + std::string(prefix) + "=" + std::string(uri));
  }

  std::vector<std::string> events;

 private:
  void add(std::string line) { events.push_back(std::move(line)); }
};

// The default chunk of 1 MiB is larger than any document in these tests.
std::vector<std::string> read_events(const std::string& document, std::size_t chunk_size = 1 << 20) {
  EventLog log;
  xml::read_text(document, log, chunk_size);
  return log.events;
}

// Only a ReadError becomes text; any other exception goes on to the test.
std::string read_error(const std::string& document) {
  try {
    read_events(document);
  } catch (const xml::ReadError& e) {
    return e.what();
  }
  return "no error";
}

}  // namespace

TEST(XmlReader, ReportsNamesTextsAndDeclarationsAtEveryChunkSize) {
  const std::string document =
      "<?xml version='1.0'?>\n<!-- c --><g:a xmlns:g='urn:g' xmlns='urn:d' g:x='1' y='&amp;'>one<!-- gone -->"
      "<![CDATA[<two>]]>&#13;<b xmlns=''>é한💥</b><?pi x?>tail</g:a>";
  // Comments and the processing instruction leave no event, and a comment does not split the text
  // around it. The carriage return stays because it was written as a character reference. The
  // attribute y has no namespace, since a default one does not apply to attributes, and xmlns=''
  // takes the default away from b.
  const std::vector<std::string> expected = {
      "ns g=urn:g", "ns =urn:d", "start {urn:g}a {urn:g}x=1 {}y=&", "text one<two>\r",
      "ns =", "start {}b", "text é한💥", "end", "text tail", "end"};
  // The smallest chunks cut through tags, references and the characters of two, three and four
  // bytes.
  for (std::size_t chunk : {1, 2, 3, 7, 64, 1 << 20}) {
    EXPECT_EQ(read_events(document, chunk), expected) << "chunk size " << chunk;
  }
}

// The program reads offsets as 64 bits; expat built without XML_LARGE_SIZE hands out a
// long, which is 32 bits on Windows: offsets past 2 GiB would wrap.
TEST(XmlReader, TheLibrarysOffsetsAre64Bits) {
  bool large_size = false;
  for (const XML_Feature* f = XML_GetFeatureList(); f->feature != XML_FEATURE_END; ++f) {
    if (f->feature == XML_FEATURE_LARGE_SIZE) large_size = true;
  }
  EXPECT_TRUE(large_size || sizeof(long) == 8);
}

TEST(XmlReader, ErrorsCarryLineAndColumn) {
  // Lines and columns count from 1: in "  <b></a>" the name in the end tag is the eighth
  // character.
  EXPECT_EQ(read_error("<a>\n  <b></a>"), "mismatched tag: line 2, column 8");
  EXPECT_EQ(read_error("<a><p:b/></a>"), "unbound prefix: line 1, column 4");
  EXPECT_EQ(read_error(""), "no element found: line 1, column 1");
  EXPECT_EQ(read_error("<a></a>\n<b/>"), "junk after document element: line 2, column 1");
}

TEST(XmlReader, FileErrorsCarryThePlatformMessage) {
  EventLog log;
  // The inner catch checks the message and rethrows, so that the test also fails when nothing is
  // thrown.
  EXPECT_THROW(
      {
        try {
          xml::read_file("/nonexistent/quillmere.gpx", log);
        } catch (const xml::ReadError& e) {
          EXPECT_EQ(e.what(), message_of_missing_folder());
          throw;
        }
      },
      xml::ReadError);
}

TEST(XmlReader, ResolvesInternalEntitiesButNeverLoadsExternalOnes) {
  const std::string document =
      "<!DOCTYPE a SYSTEM '/etc/hostname' [<!ENTITY in 'inside'><!ENTITY out SYSTEM '/etc/passwd'>]>"
      "<a>&in;[&out;]</a>";
  // The external entity leaves nothing between the brackets, and the parse still succeeds.
  EXPECT_EQ(read_events(document), (std::vector<std::string>{"start {}a", "text inside[]", "end"}));
}

TEST(XmlReader, RefusesExponentialEntityExpansion) {
  std::string document = "<!DOCTYPE a [<!ENTITY e0 'lol'>";
  // Each entity repeats the one before ten times, so e9 would expand to 3 * 10^9 bytes from a
  // document of under 1 KB.
  for (int i = 1; i < 10; ++i) {
    std::string previous = "&e" + std::to_string(i - 1) + ";";
    document += "<!ENTITY e" + std::to_string(i) + " '";
    for (int k = 0; k < 10; ++k) document += previous;
    document += "'>";
  }
  document += "]><a>&e9;</a>";
  EXPECT_NE(read_error(document).find("amplification"), std::string::npos) << read_error(document);
}

TEST(XmlReader, ReadsDeepNestingOnASmallStack) {
  // Code that recursed once per level would exhaust the small stack. Each element gives one start
  // and one end, hence twice the depth in events.
  const std::size_t depth = 100000;
  std::string document;
  for (std::size_t i = 0; i < depth; ++i) document += "<a>";
  for (std::size_t i = 0; i < depth; ++i) document += "</a>";
  run_on_small_stack([&] { EXPECT_EQ(read_events(document).size(), 2 * depth); });
}

TEST(XmlReader, HandlerExceptionsStopTheParseAndComeThrough) {
  struct Failing final : xml::ReadHandler {
    void start_element(xml::NameView, xml::Attributes) override { throw std::logic_error("stop"); }
    void end_element() override {}
    void text(std::string_view) override {}
  } failing;
  // The handler's own exception must reach the caller with its type intact, although it is thrown
  // in the middle of a parse.
  EXPECT_THROW(xml::read_text("<a><b/></a>", failing), std::logic_error);
}
