/*
 * Feeds small XML documents to the reader and compares what its handler hears, or how it fails,
 * with exact text. EventLog writes the callbacks down, and read_events() returns them for
 * comparison as a list. read_error() and read_failure() go through read_events() too, but catch
 * the ReadError and give it back as text or as an object. The event and encoding tests repeat a
 * document at several chunk sizes, since the result must not depend on where a buffer ends.
 */
#include <string>
#include <vector>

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
    // rfind from position 0 tests only the prefix. A piece that follows a text line is appended to
    // it, so "one" and "<two>" end up as "text one<two>" however the reader splits them; a start,
    // end or ns line in between begins a new text line.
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

// The default chunk of 1,048,576 bytes is larger than any document here; the nesting test's, the
// largest, has 700,000 bytes.
std::vector<std::string> read_events(const std::string& document, std::size_t chunk_size = 1 << 20) {
  EventLog log;
  xml::read_text(document, log, chunk_size);
  return log.events;
}

// The reader's message with the line and column it gives.
std::string read_error(const std::string& document) {
  try {
    read_events(document);
  } catch (const xml::ReadError& e) {
    return std::string(e.what()) + " @" + std::to_string(e.position().line) + ":" + std::to_string(e.position().column);
  }
  return "no error";
}

// Returns a copy, so that cause, encoding and position can be checked after the catch block has
// ended. A document that reads without error shows up as the message "no error".
xml::ReadError read_failure(const std::string& document) {
  try {
    read_events(document);
  } catch (const xml::ReadError& e) {
    return e;
  }
  return xml::ReadError("no error");
}

}  // namespace

TEST(XmlReader, ReportsNamesTextsAndDeclarationsAtEveryChunkSize) {
  const std::string document =
      "<?xml version='1.0'?>\n<!-- c --><g:a xmlns:g='urn:g' xmlns='urn:d' g:x='1' y='&amp;'>one<!-- gone -->"
      "<![CDATA[<two>]]>&#13;<b xmlns=''>é한💥</b><?pi x?>tail</g:a>";
  // Declarations come before the start of their element and are not among its attributes. The
  // unprefixed y has no namespace although a default one is in force, and xmlns='' takes that
  // default away for b. The comment and the CDATA section do not split the text, and &#13; stays a
  // carriage return because it is a character reference.
  const std::vector<std::string> expected = {
      "ns g=urn:g", "ns =urn:d", "start {urn:g}a {urn:g}x=1 {}y=&", "text one<two>\r",
      "ns =", "start {}b", "text é한💥", "end", "text tail", "end"};
  // Chunks of one byte cut every multi-byte character, including the four bytes of the emoji, as
  // well as every tag and reference.
  for (std::size_t chunk : {1, 2, 3, 7, 64, 1 << 20}) {
    EXPECT_EQ(read_events(document, chunk), expected) << "chunk size " << chunk;
  }
}

TEST(XmlReader, ErrorsCarryLineAndColumn) {
  EXPECT_EQ(read_error("<a>\n  <b></a>"), "mismatched tag @2:8");
  EXPECT_EQ(read_error("<a><p:b/></a>"), "unbound prefix @1:4");
  EXPECT_EQ(read_error(""), "no element found @1:1");
  EXPECT_EQ(read_error("<a></a>\n<b/>"), "junk after document element @2:1");
}

TEST(XmlReader, FileErrorsCarryThePlatformMessage) {
  EventLog log;
  EXPECT_THROW(
      {
        try {
          xml::read_file("/nonexistent/quillmere.gpx", log);
        } catch (const xml::ReadError& e) {
          EXPECT_EQ(e.what(), message_of_missing_folder());
          // Thrown again so that EXPECT_THROW still sees the exception and its type after the
          // message has been compared.
          throw;
        }
      },
      xml::ReadError);
}

TEST(XmlReader, ResolvesInternalEntitiesButNeverLoadsExternalOnes) {
  const std::string document =
      "<!DOCTYPE a SYSTEM '/etc/hostname' [<!ENTITY in 'inside'><!ENTITY out SYSTEM '/etc/passwd'>]>"
      "<a>&in;[&out;]</a>";
  // The external entity adds nothing between the brackets and is no error, while the internal one
  // is replaced by its text.
  EXPECT_EQ(read_events(document), (std::vector<std::string>{"start {}a", "text inside[]", "end"}));
}

TEST(XmlReader, RefusesExponentialEntityExpansion) {
  std::string document = "<!DOCTYPE a [<!ENTITY e0 'lol'>";
  // Each entity holds ten references to the one before, so e1 is ten times "lol" and e9 would be
  // 10^9 times, three billion characters from a document of well under a kilobyte.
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
  const std::size_t depth = 100000;
  std::string document;
  for (std::size_t i = 0; i < depth; ++i) document += "<a>";
  for (std::size_t i = 0; i < depth; ++i) document += "</a>";
  // A reader or handler that used a stack frame for each open element would need 100,000 of them
  // here. The elements hold no text, so the events are exactly one start and one end for each.
  run_on_small_stack([&] { EXPECT_EQ(read_events(document).size(), 2 * depth); });
}

TEST(XmlReader, HandlerExceptionsStopTheParseAndComeThrough) {
  struct Failing final : xml::ReadHandler {
    void start_element(xml::NameView, xml::Attributes) override { throw std::logic_error("stop"); }
    void end_element() override {}
    void text(std::string_view) override {}
  } failing;
  EXPECT_THROW(xml::read_text("<a><b/></a>", failing), std::logic_error);
}

// CP949 under the names Korean Windows programs write, and EUC-JP's characters of one, two
// and three bytes, read at every chunk size: characters cut between buffers, trail bytes
// that look like ASCII ("똠" is 8C 63, "c" the second byte).
TEST(XmlReader, ReadsLegacyEncodingsAtEveryChunkSize) {
  struct Case { std::string encoding, body; std::vector<std::string> events; };
  std::vector<Case> cases;
  for (const char* name : {"KS_C_5601-1987", "windows-949"}) {
    // In these bytes C7 D1 is 한, B0 AA is 값 and B1 DB is 글, so that element name, attribute name,
    // value and text all need decoding.
    cases.push_back({name, "<\xC7\xD1 \xB0\xAA='\x8C\x63'>\xB1\xDB\x8C\x63</\xC7\xD1>",
                     {"start {}한 {}값=똠", "text 글똠", "end"}});
  }
#ifndef _WIN32  // Windows' EUC-JP (code page 20932) has no three-byte characters
  // The characters take two, two, three and one bytes. The "z" can follow \xA1 directly because it
  // is not a hexadecimal digit; a letter from a to f would become part of the escape.
  cases.push_back({"EUC-JP", "<a>\x8E\xB6\xC2\xE7\x8F\xB0\xA1z</a>", {"start {}a", "text ｶ大丂z", "end"}});
#endif
  for (const Case& c : cases) {
    const std::string document = "<?xml version='1.0' encoding='" + c.encoding + "'?>" + c.body;
    for (std::size_t chunk : {1, 2, 3, 64}) {
      EXPECT_EQ(read_events(document, chunk), c.events) << c.encoding << ", chunk size " << chunk;
    }
  }
}

TEST(XmlReader, FailuresSayWhatTheEncodingHasToDoWithThem) {
  using Cause = xml::ReadError::Cause;
  struct Case { std::string document; Cause cause; std::string encoding; };
  // C7 opens a two-byte UTF-8 sequence that D1 cannot continue, and B0 cannot begin one. By
  // contrast 01 and E2 80 A6 are well-formed UTF-8, but XML forbids the first and does not allow
  // the second to start a name.
  const Case cases[] = {
      {"<?xml version='1.0' encoding='x-unknown'?><a/>", Cause::unknown_encoding, "x-unknown"},
      // Known, but a first byte does not say how long its character is, or bytes shift.
      {"<?xml version='1.0' encoding='GB18030'?><a/>", Cause::unknown_encoding, "GB18030"},
      {"<?xml version='1.0' encoding='UTF-7'?><a/>", Cause::unknown_encoding, "UTF-7"},
      {"<?xml version='1.0' encoding='ISO-2022-KR'?><a/>", Cause::unknown_encoding, "ISO-2022-KR"},
      // No encoding declared, and CP949 in a text, an attribute, a name.
      {"<a>\xC7\xD1</a>", Cause::not_utf8, ""},
      {"<?xml version='1.0'?>\n<a b='\xB0\xAA'/>", Cause::not_utf8, ""},
      {"<\xC7\xD1/>", Cause::not_utf8, ""},
      // UTF-8 declared; UTF-8 that has no place there; a character the declared encoding lacks.
      {"<?xml version='1.0' encoding='UTF-8'?><a>\xC7\xD1</a>", Cause::other, ""},
      {"<a>\x01</a>", Cause::other, ""},
      {"<a><\xE2\x80\xA6/></a>", Cause::other, ""},
      {"<?xml version='1.0' encoding='KS_C_5601-1987'?><a>\xC7 </a>", Cause::other, ""},
  };
  for (const Case& c : cases) {
    const xml::ReadError error = read_failure(c.document);
    EXPECT_EQ(error.cause(), c.cause) << c.document << ": " << error.what();
    // The encoding is filled in only where it is the cause; in the other cases it stays empty even
    // if the document declares one.
    EXPECT_EQ(error.encoding(), c.encoding) << c.document;
  }
  EXPECT_STREQ(read_failure(cases[0].document).what(), "unknown encoding");
  // Column 31 is the first letter of the encoding's name: 20 characters up to the space after the
  // version, 9 for "encoding=" and 1 for the quote come before it.
  EXPECT_EQ(read_failure(cases[0].document).position().column, 31u);
}
