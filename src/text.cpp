#include "text.h"

#include <utf8proc.h>

namespace text {
namespace {

// utf8proc carries general categories, not the White_Space property; the property is the
// separators (Zs, Zl, Zp) plus the controls tab to carriage return and next line.
bool is_white_space(utf8proc_int32_t c) {
  if ((c >= 0x09 && c <= 0x0D) || c == 0x85) return true;
  utf8proc_category_t category = utf8proc_category(c);
  return category == UTF8PROC_CATEGORY_ZS || category == UTF8PROC_CATEGORY_ZL ||
         category == UTF8PROC_CATEGORY_ZP;
}

// Calls `visit(code_point, offset, length)` for each character until it returns false;
// a byte that starts no valid sequence is visited alone as code point -1.
template <typename Visit>
void each_character(std::string_view text, Visit visit) {
  auto bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  std::size_t offset = 0;
  while (offset < text.size()) {
    utf8proc_int32_t c;
    utf8proc_ssize_t length = utf8proc_iterate(bytes + offset, text.size() - offset, &c);
    if (length <= 0) { c = -1; length = 1; }
    if (!visit(c, offset, static_cast<std::size_t>(length))) return;
    offset += static_cast<std::size_t>(length);
  }
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = text.size(), end = 0;
  each_character(text, [&](utf8proc_int32_t c, std::size_t offset, std::size_t length) {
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
  each_character(text, [&](utf8proc_int32_t c, std::size_t offset, std::size_t length) {
    if (utf8proc_category(c) != UTF8PROC_CATEGORY_ND) return false;
    digits_end = offset + length;
    return true;
  });
  return !text.empty() && digits_end == text.size();
}

}  // namespace text
