#include "text/text.h"

#include <utf8proc.h>

namespace text {
namespace {

// Calls `visit(code_point, offset, length)` for each character until it returns false.
template <typename Visit>
void each_character(std::string_view text, Visit visit) {
  for (std::size_t offset = 0; offset < text.size();) {
    const Character c = first_character(text.substr(offset));
    if (!visit(c.code, offset, c.bytes.size())) return;
    offset += c.bytes.size();
  }
}

}  // namespace

Character first_character(std::string_view text) {
  utf8proc_int32_t code;
  const utf8proc_ssize_t length =
      utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data()), text.size(), &code);
  if (length <= 0) return {-1, text.substr(0, 1)};
  return {code, text.substr(0, static_cast<std::size_t>(length))};
}

// utf8proc carries general categories, not the White_Space property; the property is the
// separators (Zs, Zl, Zp) plus the controls tab to carriage return and next line.
bool is_white_space(std::int32_t code) {
  if ((code >= 0x09 && code <= 0x0D) || code == 0x85) return true;
  utf8proc_category_t category = utf8proc_category(code);
  return category == UTF8PROC_CATEGORY_ZS || category == UTF8PROC_CATEGORY_ZL ||
         category == UTF8PROC_CATEGORY_ZP;
}

bool is_control(std::int32_t code) { return code >= 0 && utf8proc_category(code) == UTF8PROC_CATEGORY_CC; }

// utf8proc does not carry the property; its twelve characters are fixed by Unicode.
bool is_bidi_control(std::int32_t code) {
  return code == 0x061C || code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
         (code >= 0x2066 && code <= 0x2069);
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = text.size(), end = 0;
  each_character(text, [&](std::int32_t c, std::size_t offset, std::size_t length) {
    if (!is_white_space(c)) {
      if (begin == text.size()) begin = offset;
      end = offset + length;
    }
    return true;
  });
  return begin < end ? text.substr(begin, end - begin) : std::string_view();
}

bool is_decimal_digits(std::string_view text) {
  std::size_t digits_end = 0;
  each_character(text, [&](std::int32_t c, std::size_t offset, std::size_t length) {
    if (utf8proc_category(c) != UTF8PROC_CATEGORY_ND) return false;
    digits_end = offset + length;
    return true;
  });
  return !text.empty() && digits_end == text.size();
}

}  // namespace text
