// A set of bytes that a scan over text stops at, looked up in one step.
#pragma once

#include <array>
#include <string_view>

namespace text {

using ByteSet = std::array<bool, 256>;

constexpr ByteSet byte_set(std::string_view bytes) {
  ByteSet set{};
  for (char c : bytes) set[static_cast<unsigned char>(c)] = true;
  return set;
}

inline bool contains(const ByteSet& set, char byte) { return set[static_cast<unsigned char>(byte)]; }

}  // namespace text
