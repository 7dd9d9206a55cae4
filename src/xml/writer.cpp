/*
 * Turns calls for tags, attributes and text into XML bytes, gathered in one buffer before they
 * reach the sink. A start tag stays unclosed until the next content, child or end tag decides
 * between ">" and the short form, so attributes and namespace declarations must come straight
 * after start_element(). The names of open elements are kept on a stack, from which end_element()
 * writes the end tags. write_subtree() drives the same calls from a stored tree.
 */
#include "xml/writer.h"

#include <algorithm>

#include "text/byte_set.h"

namespace xml {

XmlWriter::XmlWriter(Sink& sink, const DocumentPrefixes& prefixes, std::string_view line_break,
                     std::size_t buffer_size)
    : sink_(sink), prefixes_(prefixes), line_break_(line_break), line_break_is_line_feed_(line_break == "\n"),
      buffer_capacity_(buffer_size), buffer_(new char[buffer_size]) {}

// Reached from put() when the bytes do not fit in the room left. Flushing first keeps the output
// in order and empties the buffer, so the put() below cannot come back here: with a capacity of
// 100 and 90 held, a piece of 20 sends the 90 and is then buffered, while one of 150 goes straight
// to the sink.
void XmlWriter::put_through(std::string_view bytes) {
  flush();
  if (bytes.size() > buffer_capacity_) return sink_.write(bytes);
  put(bytes);
}

void XmlWriter::flush() {
  if (buffered_ > 0) sink_.write({buffer_.get(), buffered_});
  buffered_ = 0;
}

void XmlWriter::declaration() {
  put("<?xml version='1.0' encoding='utf-8'?>");
  put(line_break_);
}

void XmlWriter::start_element(NameView name) {
  close_start_tag();
  put(tag::open);
  const std::size_t start = open_names_.size();
  open_name_starts_.push_back(start);
  // Names lie end to end: with "gpx" and then "trk" open, open_names_ is "gpxtrk" and the starts
  // are 0 and 3.
  if (std::string_view prefix = prefix_of(name); !prefix.empty()) open_names_.append(prefix).push_back(':');
  open_names_.append(name.local);
  put(std::string_view(open_names_).substr(start));
  start_tag_open_ = true;
}

void XmlWriter::namespace_declarations() {
  for (const PrefixBinding* binding : prefixes_.declarations()) {
    put(tag::attribute_start);
    put("xmlns");
    if (!binding->prefix.empty()) {
      put(":");
      put(binding->prefix);
    }
    put(tag::value_open);
    write_escaped(binding->uri, true);
    put(tag::value_close);
  }
}

void XmlWriter::attribute(NameView name, std::string_view value) {
  put(tag::attribute_start);
  if (std::string_view prefix = prefix_of(name); !prefix.empty()) {
    put(prefix);
    put(":");
  }
  put(name.local);
  put(tag::value_open);
  write_escaped(value, true);
  put(tag::value_close);
}

void XmlWriter::text(std::string_view data) {
  // Returning before the start tag is closed lets an element with only empty text still take the
  // short form.
  if (data.empty()) return;
  close_start_tag();
  write_escaped(data, false);
}

void XmlWriter::verbatim(std::string_view bytes) {
  if (bytes.empty()) return;
  close_start_tag();
  if (line_break_is_line_feed_) return put(bytes);
  // With "\r\n" as the line break, "a\nb" goes out as "a", "\r\n", "b"; the last line has no line
  // feed, so none is added.
  for (std::size_t line = 0, end; line < bytes.size(); line = end + 1) {
    end = std::min(bytes.find('\n', line), bytes.size());
    put(bytes.substr(line, end - line));
    if (end < bytes.size()) put(line_break_);
  }
}

void XmlWriter::end_element() {
  std::size_t start = open_name_starts_.back();
  if (start_tag_open_) {
    put(tag::empty_close);
    start_tag_open_ = false;
  } else {
    put(tag::end_open);
    put(std::string_view(open_names_).substr(start));
    put(tag::close);
  }
  open_names_.resize(start);
  open_name_starts_.pop_back();
  // Text written after the outermost end tag stays in the buffer until another flush.
  if (open_name_starts_.empty()) flush();
}

void XmlWriter::close_start_tag() {
  if (!start_tag_open_) return;
  put(tag::close);
  start_tag_open_ = false;
}

std::string_view XmlWriter::prefix_of(NameView name) const {
  // The XML namespace is answered here because the document's prefixes need not hold it.
  if (name.ns.empty()) return {};
  return name.ns == xml_namespace ? std::string_view("xml") : prefixes_.prefix_of(name.ns);
}

namespace {

// The bytes that each kind of text writes otherwise than as they are.
constexpr text::ByteSet attribute_specials = escaped_bytes(&Escape::in_attribute);
constexpr text::ByteSet text_specials_keeping_line_feeds = escaped_bytes(&Escape::in_text);
// A line feed has no escape in text, so the table leaves it out; it is added here to make
// write_replacing() stop at it and put the line break instead.
constexpr text::ByteSet text_specials = [] {
  text::ByteSet set = text_specials_keeping_line_feeds;
  set['\n'] = true;
  return set;
}();

// The byte must be in the table, since the search result is used unchecked; callers pass only
// bytes found in a set built from it.
std::string_view escape_of(char byte, EscapeKind kind) {
  return std::find_if(std::begin(escapes), std::end(escapes), [&](const Escape& e) { return e.byte == byte; })->*kind;
}

}  // namespace

void XmlWriter::write_escaped(std::string_view data, bool in_attribute) {
  const text::ByteSet& specials = in_attribute ? attribute_specials
                                  : line_break_is_line_feed_ ? text_specials_keeping_line_feeds
                                                             : text_specials;
  // Most pieces are short with nothing to replace: each byte is copied as it is checked.
  std::size_t first = 0;
  // Once the whole piece is known to fit, bytes can be stored without further checks. For "a&b"
  // the loop stores "a" and leaves "&b" to write_replacing(); a piece that does not fit goes there
  // whole.
  if (data.size() <= buffer_capacity_ - buffered_) {
    char* out = buffer_.get() + buffered_;
    while (first < data.size() && !text::contains(specials, data[first])) {
      out[first] = data[first];
      ++first;
    }
    buffered_ += first;
    if (first == data.size()) return;
  }
  write_replacing(data.substr(first), specials, in_attribute);
}

void XmlWriter::write_replacing(std::string_view data, const text::ByteSet& specials, bool in_attribute) {
  // `run` marks the first byte not yet written, so unchanged stretches go out in one put().
  const char* run = data.data();
  const char* const end = run + data.size();
  for (const char* p = run; p != end; ++p) {
    if (!text::contains(specials, *p)) continue;
    put({run, static_cast<std::size_t>(p - run)});
    if (in_attribute) {
      put(escape_of(*p, &Escape::in_attribute));
    } else {
      put(*p == '\n' ? std::string_view(line_break_) : escape_of(*p, &Escape::in_text));
    }
    run = p + 1;
  }
  put({run, static_cast<std::size_t>(end - run)});
}

void write_subtree(XmlWriter& writer, const ElementTree& tree, std::size_t index) {
  const std::size_t end = tree.subtree_end(index);
  std::vector<const Element*> open;
  // Trailing text follows its element's end tag, so it is written after end_element(). For depths
  // 1, 2, 2 the second 2 closes the first and leaves 1 open.
  auto close_down_to = [&](std::size_t depth) {
    while (!open.empty() && open.back()->depth >= depth) {
      writer.end_element();
      writer.text(open.back()->trailing_text);
      open.pop_back();
    }
  };
  for (std::size_t i = index; i < end; ++i) {
    const Element& element = tree.elements[i];
    close_down_to(element.depth);
    writer.start_element(element.name.view());
    for (const Attribute& attribute : element.attributes) writer.attribute(attribute.name.view(), attribute.value);
    writer.text(element.leading_text);
    open.push_back(&element);
  }
  close_down_to(0);
}

}  // namespace xml
