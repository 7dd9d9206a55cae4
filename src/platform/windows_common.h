// What the Windows files of the platform share: the UTF-16 that Windows speaks and the code
// pages it converts it to, its last error, and paths past 260 characters.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include <windows.h>

namespace platform {

inline std::wstring utf16(const std::string& text) {
  const int size = static_cast<int>(text.size());
  std::wstring converted(MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, converted.data(), static_cast<int>(converted.size()));
  return converted;
}

// `text` in the bytes of `code_page`; a character that it has none for becomes its default
// character ("?").
inline std::string in_code_page(std::wstring_view text, UINT code_page) {
  const int size = static_cast<int>(text.size());
  std::string converted(WideCharToMultiByte(code_page, 0, text.data(), size, nullptr, 0, nullptr, nullptr), '\0');
  WideCharToMultiByte(code_page, 0, text.data(), size, converted.data(), static_cast<int>(converted.size()), nullptr,
                      nullptr);
  return converted;
}

inline std::string utf8(std::wstring_view text) { return in_code_page(text, CP_UTF8); }

inline std::error_code last_error() { return {static_cast<int>(GetLastError()), std::system_category()}; }

// `path` as Windows takes it past 260 characters, whatever the machine's settings: made
// absolute and plain by GetFullPathNameW (the \\?\ form is taken literally: no "..", no
// "/"), then "\\?\C:\..." or "\\?\UNC\server\share\...".
inline std::wstring extended(const std::filesystem::path& path) {
  std::wstring full(GetFullPathNameW(path.c_str(), 0, nullptr, nullptr), L'\0');
  full.resize(GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr));
  if (full.empty() || full.rfind(L"\\\\?\\", 0) == 0 || full.rfind(L"\\\\.\\", 0) == 0) return path.native();
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC" + full.substr(1);
  return L"\\\\?\\" + full;
}

}  // namespace platform
