// Unicode properties of UTF-8 text, answered by utf8proc.
#pragma once

#include <string_view>

namespace text {

// `text` without the characters of the Unicode White_Space property at both ends.
std::string_view trim_white_space(std::string_view text);

// Whether `text` is non-empty and every character is a decimal digit (category Nd).
bool is_decimal_digits(std::string_view text);

}  // namespace text
