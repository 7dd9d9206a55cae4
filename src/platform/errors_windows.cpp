#include "platform/errors.h"

#include <cstring>

#include "platform/windows_common.h"

namespace platform {

std::string error_text(const std::error_code& error) {
  // The C library's texts are English and its messages in the ANSI code page; Windows says
  // the same in the user's language, as UTF-16.
  if (error.category() != std::system_category()) {
    return std::strerror(error.value());  // the C runtime keeps this text per thread
  }
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(error.value()), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring_view message(text, length);
  while (!message.empty() && std::wstring_view(L"\r\n ").find(message.back()) != std::wstring_view::npos) {
    message.remove_suffix(1);
  }
  std::string converted = message.empty() ? "Windows error " + std::to_string(error.value()) : utf8(message);
  LocalFree(text);
  return converted;
}

bool name_taken(const std::error_code& error) {
  if (error.category() == std::system_category()) {
    return error.value() == ERROR_FILE_EXISTS || error.value() == ERROR_ALREADY_EXISTS;
  }
  return error == std::errc::file_exists;
}

bool name_refused(const std::error_code& error) {
  if (error.category() == std::system_category()) return error.value() == ERROR_INVALID_NAME;
  return error == std::errc::invalid_argument;
}

}  // namespace platform
