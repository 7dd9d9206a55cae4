#include "xml/legacy_encodings.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/encoding.h"

namespace xml {
namespace {

using platform::CharacterDecoder;

// Expat takes no longer characters from an encoding it does not know.
constexpr std::size_t longest_character = 4;

// What each first byte of an encoding stands for, in the form of expat's map: its code point,
// -2, -3 or -4 for the first byte of a character of that many bytes, -1 where no character
// starts with it.
struct Layout {
  int map[256];
  std::unique_ptr<CharacterDecoder> decoder;  // only to make each parser's own from
};

// How long the characters are that start with `prefix`, an incomplete sequence: 0 where
// none does, -1 where they are not all of one length or some bytes shift. Every next byte
// is tried; of those that leave a character incomplete, only the first is followed further
// and the others are taken to go on alike: where one does not, its bytes fail to convert
// and the document is refused there.
int character_length(CharacterDecoder& decoder, std::string prefix) {
  bool ends_here = false;
  std::optional<char> goes_on;
  for (int byte = 0; byte < 256; ++byte) {
    prefix.push_back(static_cast<char>(byte));
    const std::int32_t code = decoder.decode(prefix);
    prefix.pop_back();
    if (code == CharacterDecoder::shift) return -1;
    if (code >= 0) ends_here = true;
    if (code == CharacterDecoder::incomplete && !goes_on) goes_on = static_cast<char>(byte);
  }
  if (ends_here) return goes_on ? -1 : static_cast<int>(prefix.size() + 1);
  if (!goes_on || prefix.size() + 1 == longest_character) return 0;
  return character_length(decoder, prefix + *goes_on);
}

// Korean programs write code page 949 (UHC) and EUC-KR, the part of it older devices write,
// under names that each platform knows only some of: glibc has no KS_C_5601-1987 or
// windows-949, Windows' MLang no CP949 or UHC, Wine's no EUC-KR. Where the platform does not
// know one of them, the others are tried, those of 949 first: it reads EUC-KR alike.
constexpr const char* code_page_949_names[] = {"CP949", "KS_C_5601-1987", "windows-949", "UHC", "EUC-KR"};

bool same_name(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) { return lower(x) == lower(y); });
}

std::unique_ptr<CharacterDecoder> open_decoder(const std::string& name) {
  std::unique_ptr<CharacterDecoder> decoder = CharacterDecoder::open(name);
  const auto names_949 = [&](const char* korean) { return same_name(name, korean); };
  if (decoder || std::none_of(std::begin(code_page_949_names), std::end(code_page_949_names), names_949)) {
    return decoder;
  }
  for (const char* other : code_page_949_names) {
    if ((decoder = CharacterDecoder::open(other))) break;
  }
  return decoder;
}

std::unique_ptr<const Layout> learn(const std::string& name) {
  auto layout = std::make_unique<Layout>();
  layout->decoder = open_decoder(name);
  if (!layout->decoder) return nullptr;
  for (int byte = 0; byte < 256; ++byte) {
    const std::string first(1, static_cast<char>(byte));
    const std::int32_t code = layout->decoder->decode(first);
    if (code == CharacterDecoder::shift) return nullptr;
    if (code == CharacterDecoder::incomplete) {
      const int length = character_length(*layout->decoder, first);
      if (length < 0) return nullptr;
      layout->map[byte] = length > 0 ? -length : -1;
    } else {
      layout->map[byte] = code >= 0 ? code : -1;
    }
  }
  return layout;
}

// Each encoding is learned once, the first time a document names it, and kept: learning asks
// the platform thousands of questions, and a split reads the source's head again for every
// track. nullptr for a name that is refused.
const Layout* layout_of(const std::string& name) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<const Layout>> layouts;
  std::lock_guard<std::mutex> lock(mutex);
  if (auto known = layouts.find(name); known != layouts.end()) return known->second.get();
  return layouts.emplace(name, learn(name)).first->second.get();
}

// One parser's means of converting characters.
struct ParserDecoder {
  const Layout& layout;
  std::unique_ptr<CharacterDecoder> decoder;
};

int XMLCALL convert(void* data, const char* bytes) {
  auto& parser = *static_cast<ParserDecoder*>(data);
  const auto length = static_cast<std::size_t>(-parser.layout.map[static_cast<unsigned char>(bytes[0])]);
  const std::int32_t code = parser.decoder->decode({bytes, length});
  return code >= 0 ? code : -1;
}

void XMLCALL release(void* data) { delete static_cast<ParserDecoder*>(data); }

}  // namespace

int XMLCALL read_legacy_encoding(void*, const XML_Char* name, XML_Encoding* info) {
  try {
    const Layout* layout = layout_of(name);
    if (!layout) return XML_STATUS_ERROR;
    std::unique_ptr<CharacterDecoder> decoder = layout->decoder->another();
    if (!decoder) return XML_STATUS_ERROR;
    std::copy(std::begin(layout->map), std::end(layout->map), info->map);
    info->data = new ParserDecoder{*layout, std::move(decoder)};
    info->convert = convert;
    info->release = release;
    return XML_STATUS_OK;
  } catch (...) {  // nothing may unwind through expat
    return XML_STATUS_ERROR;
  }
}

}  // namespace xml
