// The check of the writer's form against the writer itself: for every character, what the
// writer writes is in its form, and every other way of spelling the same content is not.
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "split/writer_form.h"
#include "xml/reader.h"
#include "xml/writer.h"

namespace {

const xml::DocumentPrefixes no_prefixes;

struct Character {
  std::string bytes;
  unsigned code;  // what a character reference to it gives; for a byte above 0x7F alone, the byte
};

// Every byte alone, and the characters beyond ASCII that some rules read as line breaks.
std::vector<Character> characters() {
  std::vector<Character> all;
  for (unsigned byte = 0; byte < 256; ++byte) all.push_back({std::string(1, static_cast<char>(byte)), byte});
  all.push_back({"\xC2\x85", 0x85});
  all.push_back({"\xE2\x80\xA8", 0x2028});
  all.push_back({"\xE2\x80\xA9", 0x2029});
  return all;
}

// Ways a source could spell `c`; those that do not read as `c` are sorted out by reading them.
std::vector<std::string> spellings(const Character& c) {
  const std::string decimal = std::to_string(c.code);
  char hex[16], upper_hex[16];
  std::snprintf(hex, sizeof hex, "%x", c.code);
  std::snprintf(upper_hex, sizeof upper_hex, "%X", c.code);
  return {c.bytes, "&#" + decimal + ";", "&#0" + decimal + ";", std::string("&#x") + hex + ";",
          std::string("&#x") + upper_hex + ";", "&amp;", "&lt;", "&gt;", "&quot;", "&apos;",
          "\r", "\r\n", "\n", "\t", " "};
}

// What a fragment reads as: its text, or its one attribute's value.
class Content final : public xml::ReadHandler {
 public:
  void start_element(xml::NameView, xml::Attributes attributes) override {
    for (xml::AttributeView attribute : attributes) in_attribute.assign(attribute.value);
  }
  void end_element() override {}
  void text(std::string_view data) override { in_text.append(data); }

  std::string in_text, in_attribute;
};

// Whether `fragment` reads, in text or as its attribute's value, as `content`.
bool reads_as(const std::string& fragment, bool in_attribute, const std::string& content) {
  Content read;
  try {
    xml::read_text(fragment, read);
  } catch (const xml::ReadError&) {
    return false;
  }
  return (in_attribute ? read.in_attribute : read.in_text) == content;
}

// An element "e" holding `content` as text or as its attribute "a", as the writer writes it.
std::string written(bool in_attribute, const std::string& content, const char* line_break = "\n") {
  xml::StringSink sink;
  xml::XmlWriter writer(sink, no_prefixes, line_break);
  writer.start_element({"", "e"});
  if (in_attribute) {
    writer.attribute({"", "a"}, content);
  } else {
    writer.text(content);
  }
  writer.end_element();
  return sink.text;
}

std::string verbatim(const std::string& bytes, const char* line_break) {
  xml::StringSink sink;
  xml::XmlWriter writer(sink, no_prefixes, line_break);
  writer.verbatim(bytes);
  writer.flush();
  return sink.text;
}

bool in_writer_form(const std::string& bytes) { return split::WriterForm({}, true).holds(bytes); }

}  // namespace

TEST(WriterForm, HoldsExactlyWhatTheWriterWritesForEveryCharacter) {
  std::set<std::string> refused;
  for (const Character& c : characters()) {
    for (bool in_attribute : {false, true}) {
      const std::string expected = written(in_attribute, c.bytes);
      SCOPED_TRACE(testing::PrintToString(expected));
      EXPECT_TRUE(in_writer_form(expected));
      // Bytes in the form are copied as they stand with the file's line break: as the writer
      // writes the content with that line break.
      EXPECT_EQ(verbatim(expected, "\r\n"), written(in_attribute, c.bytes, "\r\n"));
      std::vector<std::string> fragments;
      for (const std::string& spelling : spellings(c)) {
        if (in_attribute) {
          fragments.push_back("<e a=\"" + spelling + "\" />");
          fragments.push_back("<e a='" + spelling + "' />");
        } else {
          fragments.push_back("<e>" + spelling + "</e>");
        }
      }
      for (const std::string& fragment : fragments) {
        if (fragment == expected || !reads_as(fragment, in_attribute, c.bytes)) continue;
        EXPECT_TRUE(reads_as(expected, in_attribute, c.bytes));
        EXPECT_FALSE(in_writer_form(fragment)) << testing::PrintToString(fragment);
        refused.insert(fragment);
      }
    }
  }
  // Spellings that the writer never writes, among those refused above.
  for (const char* other : {"<e>&apos;</e>", "<e>&#39;</e>", "<e>&quot;</e>", "<e a='x' />", "<e>\r</e>",
                            "<e>\r\n</e>", "<e>&#10;</e>", "<e>&#38;</e>", "<e a=\"&#9;\" />", "<e a=\"\t\" />",
                            "<e a=\"&#x85;\" />", "<e>&#8232;</e>"}) {
    EXPECT_EQ(refused.count(other), 1u) << testing::PrintToString(other);
  }
}
