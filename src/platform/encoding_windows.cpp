// Characters decoded by Windows: the code page is the one that MLang, Internet Explorer's
// MIME database, gives the name ("euc-kr", "ks_c_5601-1987", "shift_jis", "windows-1252",
// "iso-8859-2"...), and MultiByteToWideChar decodes.
#include "platform/encoding.h"

#include <windows.h>
#include <mlang.h>

namespace platform {
namespace {

// mlang.h declares it, but mingw-w64's import libraries do not define it.
const IID multi_language_2 = {0xDCCFC164, 0x2B38, 0x11D2, {0xB7, 0xEC, 0x00, 0xC0, 0x4F, 0x8F, 0x5D, 0x9A}};

// Whether MultiByteToWideChar decodes `code_page` a character at a time: code pages 0 to 3
// stand for the machine's own, and those with characters of more than two bytes are the
// ones whose first byte does not say how long a character is (GB18030) or that shift
// (UTF-7, ISO-2022-*).
bool decodable(UINT code_page) {
  CPINFO info;
  return code_page > CP_THREAD_ACP && IsValidCodePage(code_page) && GetCPInfo(code_page, &info) &&
         info.MaxCharSize <= 2;
}

// The code page of the charset `name` in MLang's MIME database: the one GetCharsetInfo names
// or, where MultiByteToWideChar does not decode that one (euc-jp is 51932, which only MLang
// converts), another that the database lists under the same name (20932 for EUC-JP). 0
// where there is none.
UINT code_page_named(IMultiLanguage2& languages, const std::string& name) {
  // An XML declaration writes an encoding's name in ASCII letters, digits, '.', '_' and '-'.
  const std::wstring wide(name.begin(), name.end());
  BSTR charset = SysAllocString(wide.c_str());
  MIMECSETINFO info{};
  const bool known = charset && SUCCEEDED(languages.GetCharsetInfo(charset, &info));
  SysFreeString(charset);
  if (known && decodable(info.uiInternetEncoding)) return info.uiInternetEncoding;

  UINT found = 0;
  IEnumCodePage* pages = nullptr;
  if (FAILED(languages.EnumCodePages(MIMECONTF_MIME_LATEST, 0, &pages))) return 0;
  MIMECPINFO page;
  ULONG fetched = 0;
  while (!found && pages->Next(1, &page, &fetched) == S_OK && fetched == 1) {
    for (const wchar_t* page_name : {page.wszWebCharset, page.wszHeaderCharset, page.wszBodyCharset}) {
      if (_wcsicmp(page_name, wide.c_str()) == 0 && decodable(page.uiCodePage)) found = page.uiCodePage;
    }
  }
  pages->Release();
  return found;
}

UINT code_page_named(const std::string& name) {
  // A thread whose COM was set up otherwise (RPC_E_CHANGED_MODE) is served as it is.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  UINT code_page = 0;
  IMultiLanguage2* languages = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_CMultiLanguage, nullptr, CLSCTX_INPROC_SERVER, multi_language_2,
                                 reinterpret_cast<void**>(&languages)))) {
    code_page = code_page_named(*languages, name);
    languages->Release();
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return code_page;
}

class CodePageDecoder final : public CharacterDecoder {
 public:
  explicit CodePageDecoder(UINT code_page) : code_page_(code_page) {}

  std::unique_ptr<CharacterDecoder> another() const override { return std::make_unique<CodePageDecoder>(code_page_); }

  std::int32_t decode(std::string_view bytes) override {
    if (bytes.size() == 1 && IsDBCSLeadByteEx(code_page_, static_cast<BYTE>(bytes[0]))) return incomplete;
    wchar_t units[2];
    const int count =
        MultiByteToWideChar(code_page_, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), units, 2);
    return count == 1 ? units[0] : not_a_character;
  }

 private:
  UINT code_page_;
};

}  // namespace

std::unique_ptr<CharacterDecoder> CharacterDecoder::open(const std::string& name) {
  const UINT code_page = code_page_named(name);
  if (code_page == 0) return nullptr;
  return std::make_unique<CodePageDecoder>(code_page);
}

}  // namespace platform
