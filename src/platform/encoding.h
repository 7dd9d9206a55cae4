// The platform's converter from the character encoding a document declares to Unicode, one
// character at a time: glibc's iconv on Linux, Windows' code pages on Windows. Which
// encodings there are and what their bytes stand for is the platform's knowledge; the
// program keeps no table of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// Decodes the characters of one encoding. It may keep state between calls (iconv does), so
// every thread, every parser, uses a decoder of its own.
class CharacterDecoder {
 public:
  // What decode() answers for bytes that are not exactly one character.
  static constexpr std::int32_t not_a_character = -1;  // no character is so, or more than one
  static constexpr std::int32_t incomplete = -2;       // the start of a longer character
  static constexpr std::int32_t shift = -3;            // no character, but later bytes read otherwise

  // A decoder of the encoding `name`, as a document's declaration writes it; nullptr where
  // the platform knows no encoding of that name, or none it can decode character by
  // character.
  static std::unique_ptr<CharacterDecoder> open(const std::string& name);
  virtual ~CharacterDecoder() = default;

  // Another decoder of the same encoding, for another parser; nullptr where the platform
  // has no room for one.
  virtual std::unique_ptr<CharacterDecoder> another() const = 0;
  // The code point of the one character that `bytes` are, read from the encoding's initial
  // state, or one of the answers above.
  virtual std::int32_t decode(std::string_view bytes) = 0;
};

}  // namespace platform
