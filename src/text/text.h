// Unicode properties of UTF-8 text, answered by utf8proc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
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

// Whether `code` has the Default_Ignorable_Code_Point property: characters that show as
// nothing where they are not understood (zero-width spaces and joiners, the soft hyphen,
// the byte order mark, variation selectors, the bidirectional controls among them).
bool is_default_ignorable(std::int32_t code);

// The canonical decomposition of a character, as far as combining marks are concerned: how
// many code points it has, how many of them at its start and at its end are not starters
// (their canonical combining class is not 0), and whether it is the character itself.
// A byte that starts no valid sequence is taken as a starter that is itself.
struct Decomposition {
  std::size_t size, leading_non_starters, trailing_non_starters;
  bool is_itself;
};
Decomposition decomposition_of(std::int32_t code);

// `text` in Normalization Form C; bytes that start no valid sequence stay as they are, and
// the text between them is normalized on its own.
std::string nfc(std::string_view text);

// Whether Normalization Form C composes the start of `second` with the end of `first`,
// both valid UTF-8.
bool composes(std::string_view first, std::string_view second);

// `text` without the characters of the Unicode White_Space property at both ends.
std::string_view trim_white_space(std::string_view text);

// Whether `text` is non-empty and every character is a decimal digit (category Nd).
bool is_decimal_digits(std::string_view text);

}  // namespace text
