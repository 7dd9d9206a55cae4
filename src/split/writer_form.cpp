#include "split/writer_form.h"

#include <algorithm>
#include <iterator>

#include "text/byte_set.h"
#include "xml/writer.h"

namespace split {
namespace {

using text::byte_set;
using text::ByteSet;

// The bytes that end a run of text, a name, and a run of an attribute's value. In text and
// in values they are the bytes that the writer escapes: each stands only as the start of the
// writer's escape of some byte, or as markup.
constexpr ByteSet text_ends = xml::escaped_bytes(&xml::Escape::in_text);
constexpr ByteSet name_ends = byte_set(" \t\r\n/>=\"'<&");
constexpr ByteSet value_ends = xml::escaped_bytes(&xml::Escape::in_attribute);
static_assert(text_ends['<'] && text_ends['&'] && value_ends['"'] && value_ends['&'],
              "markup is found where the writer escapes every byte that starts it");

// Whether the bytes from `at` start one of the writer's escapes of the kind `kind`.
bool escape_holds(const char* at, const char* end, xml::EscapeKind kind) {
  const std::string_view rest(at, static_cast<std::size_t>(end - at));
  return std::any_of(std::begin(xml::escapes), std::end(xml::escapes), [&](const xml::Escape& escape) {
    const std::string_view written = escape.*kind;
    return !written.empty() && rest.substr(0, written.size()) == written;
  });
}

}  // namespace

bool WriterForm::holds(std::string_view bytes) {
  const char* at = bytes.data();
  const char* const end = at + bytes.size();
  while (at < end) {
    const char* const text = at;
    while (at < end && !text::contains(text_ends, *at)) ++at;
    if (at > text) after_start_tag_ = false;
    if (at == end) return true;
    if (*at != '<') {  // a byte that the writer escapes: the escape, or not its form
      if (!escape_holds(at, end, &xml::Escape::in_text)) return false;
      after_start_tag_ = false;
      ++at;
      continue;
    }
    const std::size_t length = tag_length(at, end);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

bool WriterForm::name_holds(std::string_view name, bool attribute) const {
  if (name.empty()) return false;
  const std::size_t colon = name.find(':');
  if (colon == std::string_view::npos) return attribute ? name != "xmlns" : unprefixed_;
  const std::string_view prefix = name.substr(0, colon);
  if (attribute && prefix == "xml") return true;
  if (prefix == "xmlns") return false;
  return std::find(prefixes_.begin(), prefixes_.end(), prefix) != prefixes_.end();
}

std::size_t WriterForm::tag_length(const char* const tag, const char* const end) {
  const char* at = tag;
  auto takes = [&](std::string_view form) {
    if (static_cast<std::size_t>(end - at) < form.size() || std::string_view(at, form.size()) != form) return false;
    at += form.size();
    return true;
  };
  auto name = [&](bool attribute) {
    const char* const start = at;
    while (at < end && !text::contains(name_ends, *at)) ++at;
    return at < end && name_holds(std::string_view(start, static_cast<std::size_t>(at - start)), attribute);
  };
  auto length = [&] { return static_cast<std::size_t>(at - tag); };
  // An end tag, never right after its start tag, which the writer closes in the short form.
  if (takes(xml::tag::end_open)) {
    if (after_start_tag_ || !name(false) || !takes(xml::tag::close)) return 0;
    after_start_tag_ = false;
    return length();
  }
  // Nothing the writer writes inside the root starts with "<!" or "<?".
  if (!takes(xml::tag::open) || at == end || *at == '!' || *at == '?' || !name(false)) return 0;
  for (;;) {
    if (takes(xml::tag::close)) {
      after_start_tag_ = true;
      return length();
    }
    if (takes(xml::tag::empty_close)) {
      after_start_tag_ = false;
      return length();
    }
    // An attribute, its value escaped as the writer escapes it.
    if (!takes(xml::tag::attribute_start) || !name(true) || !takes(xml::tag::value_open)) return 0;
    for (; at < end && !takes(xml::tag::value_close); ++at) {
      if (text::contains(value_ends, *at) && !escape_holds(at, end, &xml::Escape::in_attribute)) return 0;
    }
  }
}

}  // namespace split
