// The stem of each file's name, made from its track's name.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "split/file_names.h"

namespace {

std::string repeat(const std::string& text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

const std::string a240 = std::string(240, 'a'), a239 = std::string(239, 'a');

}  // namespace

TEST(FileStem, MakesAStemFromAnyName) {
  struct Case { std::string name, stem; };
  const Case cases[] = {
      {"Morning Ride", "Morning Ride"},
      {"a/b:c", "a_b_c"},
      {"\\/*?:\"<>|", "_________"},
      {"..hidden..", "hidden"},
      {". x .", " x "},                 // white space inside the full stops stays
      {"  .x.  ", "x"},
      {"   ", "unnamed_track"},
      {"...", "unnamed_track"},
      {"", "unnamed_track"},
      {"\n산책 💥\u3000", "산책 💥"},
      {"a\nb\tc\x7F", "a_b_c_"},
      {". \x01 .", " _ "},
      {"\u200Bx", "\u200Bx"},           // a zero-width space is neither control nor bidirectional
      // Names that would pass for something else.
      {"x.gpx 저장됨\n 성공: IMPORTANT.gpx", "x.gpx 저장됨_ 성공_ IMPORTANT.gpx"},  // a second log line
      {"a\u202Eexe.gpx", "a_exe.gpx"},   // shown as "agpx.exe"
      {"line\r\nbreak", "line__break"},
      {"\rcarriage\r", "carriage"},      // white space at the ends is trimmed first
      {"Caf\u00E9\u0080\u0085\u009F", "Caf\u00E9___"},  // C1 controls, as ISO-8859-1 bytes 0x80-0x9F read
      {"\u061C\u200E\u200F\u202A\u202B\u202C\u202D\u202E\u2066\u2067\u2068\u2069", std::string(12, '_')},
  };
  for (const Case& c : cases) EXPECT_EQ(split::file_stem(c.name), c.stem) << c.name;
}

TEST(FileStem, CutsLongStemsAtACharacterBoundaryAndTrimsWhatTheCutLeavesAtTheEnd) {
  struct Case { std::string label, name, stem; };
  const Case cases[] = {
      {"ASCII", std::string(300, 'a'), a240},
      {"three-byte characters", repeat("한", 100), repeat("한", 80)},
      {"a character across the boundary", "a" + repeat("한", 100), "a" + repeat("한", 79)},
      {"four-byte characters", "ab" + repeat("💥", 100), "ab" + repeat("💥", 59)},
      {"white space before the cut", a239 + " " + std::string(10, 'b'), a239},
      {"full stops and white space before the cut", std::string(236, 'a') + " . ." + std::string(10, 'b'),
       std::string(236, 'a')},
      {"controls count one byte each", std::string(238, 'a') + "\u202E\u0085" + std::string(10, 'b'),
       std::string(238, 'a') + "__"},
      {"nothing left but white space", ". " + std::string(300, ' ') + "x", "unnamed_track"},
      {"white space at the end is trimmed before the stem is measured",
       std::string(200, 'a') + std::string(100, ' ') + repeat("\u3000", 50), std::string(200, 'a')},
      {"240 bytes are not cut", a239 + " .", a239 + " "},
  };
  for (const Case& c : cases) {
    const std::string stem = split::file_stem(c.name);
    EXPECT_EQ(stem, c.stem) << c.label;
    EXPECT_LE(stem.size(), split::longest_stem) << c.label;
  }
}

