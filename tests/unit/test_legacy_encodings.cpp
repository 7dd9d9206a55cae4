// Sources in legacy encodings, made at test time by the platform's own encoder from a UTF-8
// original and split both ways: they write the very files that the original writes.
#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

#include "platform/files.h"
#include "split_property.h"
#include "whole_files.h"
#include "temporary_folder.h"

namespace fs = std::filesystem;

namespace {

struct Encoding {
  const char* declared;    // as the source's declaration names it
  const char* iconv_name;  // what makes the source: iconv here,
  unsigned code_page;      // a code page on Windows
  const char* first;       // the names of the two tracks
  const char* second;
};

// Trail bytes that look like ASCII among them: "똠" is 8C 63 in code page 949, "表" 95 5C in
// Shift_JIS, "許" B3 5C in Big5; one-byte characters above ASCII in Shift_JIS ("ｶﾀｶﾅ").
const Encoding encodings[] = {
    {"EUC-KR", "EUC-KR", 949, "한강 자전거길", "북한산 둘레길"},
    {"CP949", "CP949", 949, "똠방각하 산책", "쌍문동 골목"},
    {"KS_C_5601-1987", "CP949", 949, "똠방각하 산책", "남산"},
    {"windows-949", "CP949", 949, "똠방각하 산책", "남산"},
    {"windows-1250", "CP1250", 1250, "Łódź", "Žluťoučký kůň"},
    {"windows-1251", "CP1251", 1251, "Москва", "Санкт-Петербург"},
    {"windows-1252", "CP1252", 1252, "Café «Zürich» €", "Ærøskøbing"},
    {"windows-1258", "CP1258", 1258, "Đông Hà", "Cà Mau"},
    {"ISO-8859-2", "ISO-8859-2", 28592, "Kraków", "Žďár nad Sázavou"},
    {"ISO-8859-7", "ISO-8859-7", 28597, "Αθήνα", "Θεσσαλονίκη"},
    {"ISO-8859-15", "ISO-8859-15", 28605, "Œuvre €", "Ærø"},
    {"Shift_JIS", "SHIFT_JIS", 932, "東京タワー 表参道", "ｶﾀｶﾅ 富士山"},
    {"EUC-JP", "EUC-JP", 20932, "大阪城", "ｶﾀｶﾅ 京都"},
    {"GBK", "GBK", 936, "北京 胡同", "长城"},
    {"Big5", "BIG5", 950, "臺北 夜市", "許 阿里山"},
};

std::string source(const Encoding& e, const std::string& declared) {
  return "<?xml version='1.0' encoding='" + declared + "'?>\n" +
         "<gpx xmlns='http://www.topografix.com/GPX/1/1' version='1.1' creator='" + e.first + "'>\n" +
         "<metadata><name>" + e.second + "</name></metadata>\n" +
         "<trk><name>" + e.first + "</name><desc>" + e.second +
         "</desc><trkseg><trkpt lat='37.5' lon='127.0'/></trkseg></trk>\n" +
         "<trk><name>" + e.second + "</name></trk>\n</gpx>\n";
}

// `utf8` in the encoding of `e`; empty, with a failure, where the encoder cannot make it.
std::string encode(const std::string& utf8, const Encoding& e) {
#ifdef _WIN32
  const int utf8_size = static_cast<int>(utf8.size());
  std::wstring wide(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), utf8_size, nullptr, 0), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), utf8_size, wide.data(), static_cast<int>(wide.size()));
  const int wide_size = static_cast<int>(wide.size());
  BOOL lossy = FALSE;
  std::string bytes(
      WideCharToMultiByte(e.code_page, WC_NO_BEST_FIT_CHARS, wide.data(), wide_size, nullptr, 0, nullptr, nullptr),
      '\0');
  WideCharToMultiByte(e.code_page, WC_NO_BEST_FIT_CHARS, wide.data(), wide_size, bytes.data(),
                      static_cast<int>(bytes.size()), nullptr, &lossy);
  if (bytes.empty() || lossy) {
    ADD_FAILURE() << "code page " << e.code_page << " cannot hold the source";
    return {};
  }
  return bytes;
#else
  const iconv_t converter = iconv_open(e.iconv_name, "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "iconv knows no " << e.iconv_name;
    return {};
  }
  std::string bytes(4 * utf8.size(), '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t in_left = utf8.size();
  char* out = bytes.data();
  std::size_t out_left = bytes.size();
  const std::size_t result = iconv(converter, &in, &in_left, &out, &out_left);
  iconv_close(converter);
  if (result != 0) {
    ADD_FAILURE() << e.iconv_name << " cannot hold the source";
    return {};
  }
  bytes.resize(bytes.size() - out_left);
  return bytes;
#endif
}

// The files that splitting `source` writes into the new folder `out`, by name, once the
// split has been checked against its source and against the exact way.
std::map<std::string, std::string> split_files(const fs::path& source, const fs::path& out) {
  fs::create_directory(out);
  EXPECT_EQ(check_split_property(source, out), "") << source;
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(out)) {
    files[platform::path_to_utf8(entry.path().filename())] = read_file(entry.path());
  }
  return files;
}

}  // namespace

TEST(LegacyEncodings, SourcesWriteTheFilesOfTheirUtf8Original) {
  const fs::path temp = new_temporary_folder("quillmere-encodings-");
  for (const Encoding& e : encodings) {
    SCOPED_TRACE(e.declared);
    const std::string legacy = encode(source(e, e.declared), e);
    if (legacy.empty()) continue;
    const fs::path folder = temp / e.declared;
    fs::create_directory(folder);
    write_file(folder / "utf8.gpx", source(e, "UTF-8"));
    write_file(folder / "legacy.gpx", legacy);
    const std::map<std::string, std::string> original = split_files(folder / "utf8.gpx", folder / "utf8");
    EXPECT_EQ(original.size(), 2u);
    EXPECT_EQ(split_files(folder / "legacy.gpx", folder / "legacy"), original);
  }
  fs::remove_all(temp);
}
