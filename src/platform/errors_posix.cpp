#include "platform/errors.h"

#include <cstring>

#include <locale.h>

namespace platform {
namespace {

// The user's language for messages (LC_ALL, LC_MESSAGES or LANG), with the characters of
// C.UTF-8: glibc translates into the locale's own character set, so this makes the text
// UTF-8 whichever set the user's locale has (a Korean one in EUC-KR too), while the process's
// own locale, by which numbers, bytes and file names are read, stays as it is. Where the
// user's locale is not installed, or C.UTF-8 is missing (older C libraries), the messages
// are glibc's own English, which is ASCII.
locale_t messages_locale() {
  const locale_t utf8 = ::newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  if (utf8 == static_cast<locale_t>(nullptr)) return ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  const locale_t user = ::newlocale(LC_MESSAGES_MASK, "", utf8);
  return user == static_cast<locale_t>(nullptr) ? utf8 : user;
}

}  // namespace

std::string error_text(const std::error_code& error) {
  // Made once, from the environment the process started with.
  static const locale_t messages = messages_locale();
  // Unlike strerror, neither writes into a buffer that threads share.
  if (messages == static_cast<locale_t>(nullptr)) return error.message();  // no memory for a locale
  return ::strerror_l(error.value(), messages);
}

bool name_taken(const std::error_code& error) { return error == std::errc::file_exists; }

bool name_refused(const std::error_code& error) { return error == std::errc::invalid_argument; }

}  // namespace platform
