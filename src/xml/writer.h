// Writes XML in the one form every output file has: a single-quoted declaration, namespace
// declarations on the root only, the short empty form "<a />", and line breaks in a form
// chosen by the caller. The same writer serves streamed events and element trees.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text/byte_set.h"
#include "xml/element_tree.h"
#include "xml/namespace_prefixes.h"

namespace xml {

// Where written bytes go.
class Sink {
 public:
  virtual void write(std::string_view bytes) = 0;

 protected:
  ~Sink() = default;
};

class StringSink final : public Sink {
 public:
  void write(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

// The writer's escapes: what it writes for each byte of text or of an attribute's value that
// does not stand as it is there (empty where it does). A line feed of text stands as it is,
// written as the writer's line break. The check that bytes are already in the writer's form
// reads this table too, so that the two cannot differ.
struct Escape {
  char byte;
  std::string_view in_text;
  std::string_view in_attribute;
};

inline constexpr Escape escapes[] = {
    {'&', "&amp;", "&amp;"},
    {'<', "&lt;", "&lt;"},
    {'>', "&gt;", "&gt;"},
    // A carriage return can only have come from a character reference; written raw it would
    // be read back as a line feed.
    {'\r', "&#13;", "&#13;"},
    // A value is quoted in double quotes, and a raw tab or line feed in it would be read back
    // as a space.
    {'"', "", "&quot;"},
    {'\t', "", "&#09;"},
    {'\n', "", "&#10;"},
};

// Which kind of text an escape is for: &Escape::in_text or &Escape::in_attribute.
using EscapeKind = std::string_view Escape::*;

// The bytes that the writer escapes in one kind of text.
constexpr text::ByteSet escaped_bytes(EscapeKind kind) {
  text::ByteSet set{};
  for (const Escape& escape : escapes) set[static_cast<unsigned char>(escape.byte)] = !(escape.*kind).empty();
  return set;
}

// How the writer lays out its tags, which the check of the writer's form reads too:
// <name a="value">, </name>, and <name /> for an element that holds nothing.
namespace tag {
inline constexpr std::string_view open = "<", close = ">", end_open = "</", empty_close = " />";
inline constexpr std::string_view attribute_start = " ", value_open = "=\"", value_close = "\"";
}  // namespace tag

class XmlWriter {
 public:
  // `prefixes` must name every namespace that the written names use, except the XML one.
  // What is written reaches the sink in pieces of up to `buffer_size` bytes.
  XmlWriter(Sink& sink, const DocumentPrefixes& prefixes, std::string_view line_break,
            std::size_t buffer_size = 1 << 16);

  // The XML declaration and the line break after it.
  void declaration();
  // Opens a start tag; attributes and namespace declarations may follow until the next
  // call of another kind.
  void start_element(NameView name);
  // Declares every namespace of the document's prefixes, sorted by prefix.
  void namespace_declarations();
  void attribute(NameView name, std::string_view value);
  void text(std::string_view data);
  // Bytes already in this writer's form, as the source wrote them with line feeds: each
  // line feed is written as the writer's line break.
  void verbatim(std::string_view bytes);
  // Closes the innermost open element, in the short form when it holds nothing. Closing
  // the outermost one hands everything written to the sink.
  void end_element();
  // Hands everything written so far to the sink.
  void flush();

 private:
  // Output is gathered here and reaches the sink in large pieces.
  void put(std::string_view bytes) {
    if (bytes.size() > buffer_capacity_ - buffered_) return put_through(bytes);
    std::memcpy(buffer_.get() + buffered_, bytes.data(), bytes.size());
    buffered_ += bytes.size();
  }
  void put_through(std::string_view bytes);
  void close_start_tag();
  // The prefix a name is written with; empty for no prefix.
  std::string_view prefix_of(NameView name) const;
  void write_escaped(std::string_view data, bool in_attribute);
  // The rest of write_escaped, kept apart so the common case stays small.
  [[gnu::noinline]] void write_replacing(std::string_view data, const text::ByteSet& specials,
                                         bool in_attribute);

  Sink& sink_;
  const DocumentPrefixes& prefixes_;
  std::string line_break_;
  bool line_break_is_line_feed_;
  const std::size_t buffer_capacity_;
  std::unique_ptr<char[]> buffer_;
  std::size_t buffered_ = 0;
  bool start_tag_open_ = false;
  // Qualified names of the open elements, end to end, and where each begins.
  std::string open_names_;
  std::vector<std::size_t> open_name_starts_;
};

// Writes tree.elements[index] with its attributes, texts and descendants, then its own
// trailing text.
void write_subtree(XmlWriter& writer, const ElementTree& tree, std::size_t index);

}  // namespace xml
