/*
 * Answers questions about characters by their code points, and normalizes, trims and tests UTF-8
 * text, using utf8proc's tables. Trimming, the digit test and nfc step through their text with
 * each_character, which takes one character at a time from first_character. Bytes that are not
 * valid UTF-8 therefore reach them singly, as code -1, and each of the three decides what that
 * means. No state is kept between calls, and the views handed back point into the caller's bytes.
 */
#include "text/text.h"

#include <utf8proc.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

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
  // An empty `text` would give -1 with no bytes, and a loop that advances by their size would then
  // stand still; each_character asks only while some text is left.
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

bool is_default_ignorable(std::int32_t code) { return code >= 0 && utf8proc_get_property(code)->ignorable; }

Decomposition decomposition_of(std::int32_t code) {
  if (code < 0) return {1, 0, 0, true};
  utf8proc_int32_t points[8];
  const utf8proc_ssize_t size = utf8proc_decompose_char(code, points, 8, UTF8PROC_DECOMPOSE, nullptr);
  // A size above 8 is the room needed, with `points` not fully written, so it must not be read
  // below.
  if (size <= 0 || size > 8) throw std::logic_error("decomposition_of: no decomposition of " + std::to_string(code));
  auto non_starter = [&](utf8proc_ssize_t i) { return utf8proc_get_property(points[i])->combining_class != 0; };
  utf8proc_ssize_t leading = 0, trailing = 0;
  while (leading < size && non_starter(leading)) ++leading;
  while (trailing < size && non_starter(size - 1 - trailing)) ++trailing;
  // U+00E9 becomes e and U+0301, which gives {2, 0, 1, false}; U+0301 alone gives {1, 1, 1, true}.
  // The size alone does not settle the last field: U+2126 decomposes to the single, different
  // U+03A9.
  return {static_cast<std::size_t>(size), static_cast<std::size_t>(leading), static_cast<std::size_t>(trailing),
          size == 1 && points[0] == code};
}

std::string nfc(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  auto normalize = [&](std::string_view valid) {
    if (valid.empty()) return;
    utf8proc_uint8_t* normalized = nullptr;
    const utf8proc_ssize_t size =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(valid.data()), static_cast<utf8proc_ssize_t>(valid.size()),
                     &normalized, static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    // utf8proc_map allocates the result with malloc; it is owned before the checks below so that a
    // throw, also from the append, frees it.
    const std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(normalized, &std::free);
    if (size == UTF8PROC_ERROR_NOMEM) throw std::bad_alloc();
    if (size < 0) throw std::logic_error(std::string("nfc: ") + utf8proc_errmsg(size));  // valid text is never refused
    out.append(reinterpret_cast<const char*>(normalized), static_cast<std::size_t>(size));
  };
  // Start of the valid run that is not yet written to `out`.
  std::size_t valid_begin = 0;
  each_character(text, [&](std::int32_t c, std::size_t offset, std::size_t length) {
    // An invalid byte ends the run: in a, 0xFF, U+0301 the mark is normalized apart from the a and
    // cannot compose with it across the byte.
    if (c < 0) {
      normalize(text.substr(valid_begin, offset - valid_begin));
      out += text.substr(offset, length);
      valid_begin = offset + length;
    }
    return true;
  });
  // The run after the last invalid byte, or the whole text where there is none.
  normalize(text.substr(valid_begin));
  return out;
}

namespace {

// How many code points `text`, valid UTF-8, has in Normalization Form C.
std::size_t nfc_length(std::string_view text) {
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  const auto options = static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE);
  std::vector<utf8proc_int32_t> points(2 * text.size());
  utf8proc_ssize_t decomposed;
  // utf8proc answers how many points it needs where they do not fit.
  while ((decomposed = utf8proc_decompose(bytes, static_cast<utf8proc_ssize_t>(text.size()), points.data(),
                                          static_cast<utf8proc_ssize_t>(points.size()), options)) >
         static_cast<utf8proc_ssize_t>(points.size())) {
    // The size reported is enough, so the second pass ends the loop.
    points.resize(static_cast<std::size_t>(decomposed));
  }
  if (decomposed < 0) throw std::logic_error(std::string("nfc_length: ") + utf8proc_errmsg(decomposed));
  // Composes in place and returns the count that remains.
  return static_cast<std::size_t>(utf8proc_normalize_utf32(points.data(), decomposed, options));
}

}  // namespace

// Both parts are counted already composed, so only a composition across the seam makes the joined
// count smaller: e and U+0301 give 1 < 1 + 1, a and b give 2 < 2, which is false.
bool composes(std::string_view first, std::string_view second) {
  return nfc_length(std::string(first) + std::string(second)) < nfc_length(first) + nfc_length(second);
}

std::string_view trim_white_space(std::string_view text) {
  // `begin` at text.size() means that nothing but white space was met yet; no character has that
  // offset.
  std::size_t begin = text.size(), end = 0;
  each_character(text, [&](std::int32_t c, std::size_t offset, std::size_t length) {
    if (!is_white_space(c)) {
      if (begin == text.size()) begin = offset;
      // Moves on with each such character, so inner white space is kept: " a b " ends with begin 1
      // and end 4.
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
  // A character that is no digit stops the walk early: "12a" leaves digits_end at 2 of 3.
  return !text.empty() && digits_end == text.size();
}

}  // namespace text
