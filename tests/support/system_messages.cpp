/*
 * Asks the system for its error texts through FormatMessageW on Windows and strerror_l elsewhere,
 * and looks for Hangul in UTF-8 text. The two folder helpers pick the error code and pass it on.
 */
#include "system_messages.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <windows.h>

std::string windows_message(unsigned long code) {
  wchar_t text[512];
  // Inserts are ignored because no arguments are passed for them. A failure gives length 0 and so
  // an empty result.
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                sizeof text / sizeof *text, nullptr);
  while (length > 0 && (text[length - 1] == L'\n' || text[length - 1] == L'\r' || text[length - 1] == L' ')) --length;
  // The first call only measures the UTF-8 size; the second fills the string.
  std::string utf8(WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), utf8.data(), static_cast<int>(utf8.size()), nullptr,
                      nullptr);
  return utf8;
}

std::string message_of_c_library_error(int code) { return std::strerror(code); }
std::string message_of_path_through_a_file() { return windows_message(ERROR_PATH_NOT_FOUND); }
std::string message_of_missing_folder() { return windows_message(ERROR_PATH_NOT_FOUND); }
#else
#include <locale.h>

std::string message_of_c_library_error(int code) {
  static const locale_t user = [] {
    const locale_t utf8 = newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    // Only the message language comes from the environment; the rest stays C.UTF-8. A failed
    // newlocale leaves its base intact, so `utf8` can still be returned.
    const locale_t messages = newlocale(LC_MESSAGES_MASK, "", utf8);
    return messages == static_cast<locale_t>(nullptr) ? utf8 : messages;
  }();
  return strerror_l(code, user);
}

std::string message_of_path_through_a_file() { return message_of_c_library_error(ENOTDIR); }
std::string message_of_missing_folder() { return message_of_c_library_error(ENOENT); }
#endif

bool has_hangul(const std::string& text) {
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    const auto b0 = static_cast<unsigned char>(text[i]), b1 = static_cast<unsigned char>(text[i + 1]),
               b2 = static_cast<unsigned char>(text[i + 2]);
    if ((b0 & 0xF0) != 0xE0 || (b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80) continue;
    // The bytes EA B0 80 give 0xA000 + 0xC00 + 0 = 0xAC00, the first syllable.
    const unsigned code = ((b0 & 0x0Fu) << 12) | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu);
    if (code >= 0xAC00 && code <= 0xD7A3) return true;  // the Hangul syllables
  }
  return false;
}
