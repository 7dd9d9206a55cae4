#include "split/writer_form.h"

#include <algorithm>

namespace split {
namespace {

constexpr std::size_t npos = std::string_view::npos;

bool starts_with(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// Whether `text` at an "&" starts one of the references the writer writes.
bool reference_holds(std::string_view text, std::initializer_list<std::string_view> written) {
  return std::any_of(written.begin(), written.end(), [&](std::string_view r) { return starts_with(text, r); });
}

}  // namespace

bool WriterForm::holds(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t tag = bytes.find('<');
    const std::string_view text = bytes.substr(0, tag);
    if (!text_holds(text)) return false;
    if (!text.empty()) after_start_tag_ = false;
    if (tag == npos) return true;
    const std::size_t length = tag_length(bytes.substr(tag));
    if (length == 0) return false;
    bytes.remove_prefix(tag + length);
  }
  return true;
}

bool WriterForm::text_holds(std::string_view text) const {
  for (std::size_t at = 0; (at = text.find_first_of("&>\r", at)) != npos; ++at) {
    if (text[at] != '&' || !reference_holds(text.substr(at), {"&amp;", "&lt;", "&gt;"})) return false;
  }
  return true;
}

bool WriterForm::name_holds(std::string_view name, bool attribute) const {
  if (name.empty()) return false;
  const std::size_t colon = name.find(':');
  if (colon == npos) return attribute ? name != "xmlns" : unprefixed_;
  const std::string_view prefix = name.substr(0, colon);
  if (attribute && prefix == "xml") return true;
  if (prefix == "xmlns") return false;
  return std::find(prefixes_.begin(), prefixes_.end(), prefix) != prefixes_.end();
}

std::size_t WriterForm::tag_length(std::string_view bytes) {
  // An end tag: "</name>", and never right after its start tag, which the writer closes
  // as "<name />".
  if (starts_with(bytes, "</")) {
    const std::size_t end = bytes.find('>');
    if (after_start_tag_ || end == npos || !name_holds(bytes.substr(2, end - 2), false)) return 0;
    if (bytes.substr(2, end - 2).find_first_of(" \t\r\n") != npos) return 0;
    after_start_tag_ = false;
    return end + 1;
  }
  std::size_t at = bytes.find_first_of(" \t\r\n/>", 1);
  if (at == npos || bytes[1] == '!' || bytes[1] == '?' || !name_holds(bytes.substr(1, at - 1), false)) return 0;
  for (;;) {
    if (bytes[at] == '>') {
      after_start_tag_ = true;
      return at + 1;
    }
    if (starts_with(bytes.substr(at), " />")) {
      after_start_tag_ = false;
      return at + 3;
    }
    if (bytes[at] != ' ') return 0;
    // An attribute: ' name="value"', the value escaped as the writer escapes it.
    const std::size_t equals = bytes.find('=', at + 1);
    if (equals == npos || !name_holds(bytes.substr(at + 1, equals - at - 1), true)) return 0;
    if (bytes.substr(at + 1, equals - at - 1).find_first_of(" \t\r\n/>\"'") != npos) return 0;
    if (equals + 1 >= bytes.size() || bytes[equals + 1] != '"') return 0;
    const std::size_t close = bytes.find('"', equals + 2);
    if (close == npos) return 0;
    const std::string_view value = bytes.substr(equals + 2, close - equals - 2);
    for (std::size_t v = 0; (v = value.find_first_of("&<>\t\n\r", v)) != npos; ++v) {
      if (value[v] != '&' ||
          !reference_holds(value.substr(v), {"&amp;", "&lt;", "&gt;", "&quot;", "&#10;", "&#13;", "&#09;"})) {
        return 0;
      }
    }
    at = close + 1;
    if (at >= bytes.size()) return 0;
  }
}

}  // namespace split
