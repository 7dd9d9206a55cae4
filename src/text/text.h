// Unicode properties of UTF-8 text, answered by utf8proc.
#pragma once

#include <cstdint>
#include <string_view>

namespace text {

// One character of UTF-8 text: its code point, or -1 for a byte that starts no valid
// sequence (taken as a character of its own), and its bytes.
struct Character {
  std::int32_t code;
  std::string_view bytes;
};

// The character at the start of `text`, which must not be empty.
Character first_character(std::string_view text);

// Whether `code` has the Unicode White_Space property.
bool is_white_space(std::int32_t code);

// Whether `code` is a control character (category Cc).
bool is_control(std::int32_t code);

// Whether `code` has the Bidi_Control property: the marks, embeddings, overrides and
// isolates that change the order in which text is shown.
bool is_bidi_control(std::int32_t code);

// `text` without the characters of the Unicode White_Space property at both ends.
std::string_view trim_white_space(std::string_view text);

// Whether `text` is non-empty and every character is a decimal digit (category Nd).
bool is_decimal_digits(std::string_view text);

}  // namespace text
