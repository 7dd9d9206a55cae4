// Characters decoded by glibc's iconv.
#include "platform/encoding.h"

#include <cerrno>
#include <cstddef>
#include <utility>

#include <iconv.h>

namespace platform {
namespace {

class IconvDecoder final : public CharacterDecoder {
 public:
  // glibc's wchar_t holds one code point.
  static std::unique_ptr<IconvDecoder> open(const std::string& name) {
    const iconv_t converter = iconv_open("WCHAR_T", name.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) return nullptr;
    return std::unique_ptr<IconvDecoder>(new IconvDecoder(name, converter));
  }
  ~IconvDecoder() override { iconv_close(converter_); }
  IconvDecoder(const IconvDecoder&) = delete;
  IconvDecoder& operator=(const IconvDecoder&) = delete;

  std::unique_ptr<CharacterDecoder> another() const override { return open(name_); }

  std::int32_t decode(std::string_view bytes) override {
    iconv(converter_, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(bytes.data());  // iconv only reads it
    std::size_t in_left = bytes.size();
    wchar_t characters[2];
    char* out = reinterpret_cast<char*>(characters);
    std::size_t out_left = sizeof characters;
    if (iconv(converter_, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1)) {
      return errno == EINVAL ? incomplete : not_a_character;
    }
    // A character held back for what may follow it (a letter before a combining accent
    // in windows-1258) comes out only now.
    if (iconv(converter_, nullptr, nullptr, &out, &out_left) == static_cast<std::size_t>(-1)) return not_a_character;
    switch ((sizeof characters - out_left) / sizeof(wchar_t)) {
      case 0: return shift;
      case 1: return static_cast<std::int32_t>(characters[0]);
      default: return not_a_character;
    }
  }

 private:
  IconvDecoder(std::string name, iconv_t converter) : name_(std::move(name)), converter_(converter) {}

  std::string name_;
  iconv_t converter_;
};

}  // namespace

std::unique_ptr<CharacterDecoder> CharacterDecoder::open(const std::string& name) {
  return IconvDecoder::open(name);
}

}  // namespace platform
