// The stem of each file's name, made from its track's name, and the part of a long name
// that the survey keeps for it.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/source_folders.h"
#include "platform/files.h"
#include "split/file_names.h"
#include "split/source_survey.h"
#include "xml/reader.h"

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

TEST(FileStem, NamesThatReadAlikeGiveOneStem) {
  struct Case { std::vector<std::string> names; std::string stem; };
  const Case cases[] = {
      // Zero-width space, joiner, word joiner, soft hyphen, byte order mark: nothing shows.
      {{"Ride", "Ride\u200B", "Ride\u200D", "Ride\u2060", "Ride\u00AD", "Ride\uFEFF", "\uFEFFRi\u00ADde\u200C"}, "Ride"},
      {{"\uD55C\uAC15 \uC0B0\uCC45", "\u1112\u1161\u11AB\u1100\u1161\u11BC \u1109\u1161\u11AB\u110E\u1162\u11A8"},
       "\uD55C\uAC15 \uC0B0\uCC45"},                                 // 한강 산책, composed and decomposed
      {{"Caf\u00E9", "Cafe\u0301", "Cafe\u200B\u0301"}, "Caf\u00E9"},  // what is dropped joins no longer
      {{"\u1EAD", "a\u0323\u0302", "a\u0302\u0323", "\u00E2\u0323"}, "\u1EAD"},  // marks in canonical order
      {{"\u212Bngstr\u00F6m", "\u00C5ngstro\u0308m"}, "\u00C5ngstr\u00F6m"},
      {{"\u2764\uFE0F", "\u2764"}, "\u2764"},                          // a variation selector
      {{"\u226E", "<\u0338"}, "\u226E"},                                // one character, not a refused "<"
      // The rules after it see what shows.
      {{"\u200B.hidden", ".\u200B.hidden", "hidden"}, "hidden"},        // never a hidden file
      {{"x\u200B \u2060", "\uFEFF x"}, "x"},
      {{"a\u200B\u202Eexe", "a\u202Eexe"}, "a_exe"},                   // bidirectional controls still show
      {{"\u200B", "\u00AD\uFEFF "}, "unnamed_track"},
      {{"a" + repeat("\u0301", 40), "a" + repeat("\u0301", 30)}, "\u00E1" + repeat("\u0301", 29)},
      // Invisible characters take no room, and the cut sees the characters as composed.
      {{a239 + "\u200B\u200Bb", a239 + "b"}, a239 + "b"},
      {{a239 + "e\u0301", a239 + "\u00E9"}, a239},
  };
  for (const Case& c : cases) {
    for (const std::string& name : c.names) EXPECT_EQ(split::file_stem(name), c.stem) << name;
  }
  EXPECT_EQ(split::file_stem("CON\u200B"), platform::file_names_can_name_devices ? "CON_" : "CON");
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

TEST(FileStem, StemsThatWouldNameAWindowsDeviceGetAnUnderscoreAfterThatName) {
  struct Case { std::string stem, mended; };
  const Case cases[] = {
      {"CON", "CON_"}, {"prn", "prn_"}, {"AuX", "AuX_"}, {"nul", "nul_"},
      {"COM0", "COM0_"}, {"com9", "com9_"}, {"LPT1", "LPT1_"}, {"lpt\u00B9", "lpt\u00B9_"},
      {"COM\u00B2", "COM\u00B2_"}, {"LPT\u00B3", "LPT\u00B3_"},
      {"aux.txt", "aux_.txt"},        // whatever follows the first full stop
      {"Nul .x", "Nul _.x"},          // spaces before it are ignored
      {"con.tar.gz", "con_.tar.gz"},
      {"CON  ", "CON  _"},
      // Not devices.
      {"CONSOLE", "CONSOLE"}, {"COM", "COM"}, {"COM10", "COM10"}, {"LPT\u00B4", "LPT\u00B4"},
      {"x.CON", "x.CON"}, {" CON", " CON"}, {"CON_", "CON_"}, {"N\u00DCL", "N\u00DCL"},
      {"CO N", "CO N"}, {"@ON", "@ON"},
      // A mended stem still fits, cut where it must be.
      {"AUX" + std::string(236, ' ') + ".ab", "AUX" + std::string(236, ' ') + "_"},
  };
  for (const Case& c : cases) {
    const std::string mended = split::avoid_device_name(c.stem);
    EXPECT_EQ(mended, c.mended) << c.stem;
    EXPECT_LE(mended.size(), split::longest_stem) << c.stem;
    // A disk that refuses a device's name is given the mended one once, and it holds.
    EXPECT_EQ(split::avoid_device_name(mended), mended) << c.stem;
  }
}

TEST(FileStem, AvoidsDeviceNamesWhereFileNamesCanNameDevices) {
  EXPECT_EQ(split::file_stem(" con "), platform::file_names_can_name_devices ? "con_" : "con");
  EXPECT_EQ(split::file_stem("Lpt2.log"), platform::file_names_can_name_devices ? "Lpt2_.log" : "Lpt2.log");
}

namespace {

// Names around every rule that the part kept for a name must keep: leading white space
// and full stops, the byte where the stem is cut, characters across it, and what the
// trimming at the end removes.
std::vector<std::string> long_names() {
  const std::string spaces(1000, ' '), stops(1000, '.');
  std::vector<std::string> names = {
      "", spaces, repeat("\u3000", 500) + "\n", stops, "     " + stops + "abc", stops + spaces + "x", stops + spaces,
      " . " + stops, a240, a240 + "b", a240 + spaces + stops, a239 + stops + spaces, a239 + repeat(". ", 500),
      std::string(100, 'a') + stops + spaces + "b", std::string(100, 'a') + stops + spaces,
      "x" + spaces + ".", a239 + " .", a239 + " .b", a239 + ". ", a239 + "\u3000.", repeat("한", 100),
      "ab" + repeat("한", 80) + spaces + stops, "a" + repeat("💥", 100) + " . x", repeat("\u202E", 300) + "x",
      "x" + repeat("\u0085", 300), "x" + repeat("\u0085", 300) + "y", repeat("\xff", 300), std::string(300, '/'),
      std::string(1 << 20, 'a'),
      // Where normalization joins what the cut or the trimming sees: composition, the order
      // of marks, the marks a stem keeps, and invisible characters.
      a239 + "e\u0301", a239 + "e\u0301 ", std::string(238, 'a') + "q" + repeat("\u0301", 100) + "\u0323",
      "a" + repeat("\u0301", 1000) + "\u0323", a240 + repeat("\u200B", 2000) + "b", a239 + repeat("\u200B", 2000),
      repeat("\u1112\u1161\u11AB", 100), a239 + ".\u0301\u0301", a239 + " " + repeat("\u0301", 3), a239 + "..\u0301",
      std::string(237, 'a') + repeat("\u1100\u1161", 3), std::string(1000, '.') + "\u0301", a239 + "\u0f73\u0323",
  };
  // And many drawn from the characters that matter, in runs, for all their mixtures.
  const std::string alphabet[] = {"a",      " ",      ".",      "한",     "💥",     "\u3000", "\u0085", "\u202E",
                                  "\x01",   "/",      "\r",     "e",      "\u0301", "\u0323", "\u1100", "\u1161",
                                  "\u11A8", "\u200B", "\u0F73", "\u212B"};
  std::mt19937 generator(5);
  for (int i = 0; i < 3000; ++i) {
    std::string name;
    const std::size_t runs = generator() % 12;
    for (std::size_t r = 0; r < runs; ++r) name += repeat(alphabet[generator() % std::size(alphabet)], generator() % 200);
    names.push_back(name);
  }
  return names;
}

// `text`, valid UTF-8, in pieces of up to 64 characters.
std::vector<std::string> pieces(const std::string& text, std::mt19937& generator) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = at;
    for (std::size_t characters = 1 + generator() % 64; characters > 0 && end < text.size(); --characters) {
      ++end;
      while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    }
    out.push_back(text.substr(at, end - at));
    at = end;
  }
  return out;
}

}  // namespace

TEST(SourceFolders, EachSourceHasAFolderOfItsOwnNamedAfterIt) {
  // Equal names in other folders, or in another case, still get folders of their own.
  const std::vector<std::string> sources = {"/a/trip.gpx", "/b/trip.gpx", "/c/TRIP.GPX", "/d/북한산 산행.gpx",
                                            "/e/x.tar.gpx", "/g/trip_1.gpx"};
  EXPECT_EQ(source_folder_names(sources),
            (std::vector<std::string>{"trip", "trip_1", "TRIP_2", "북한산 산행", "x.tar", "trip_1_1"}));
}

TEST(NamePartForStem, GivesTheStemOfTheWholeNameInLittleSpace) {
  for (const std::string& name : long_names()) {
    const std::string stem = split::file_stem(name);
    const std::string part = split::name_part_for_stem(name);
    ASSERT_EQ(split::file_stem(part), stem) << "name of " << name.size() << " bytes: " << name;
    EXPECT_LE(part.size(), 4 * split::longest_stem) << name;
  }
}

TEST(NamePartForStem, CanBeTakenAgainAsTheNameGrows) {
  std::mt19937 generator(3);
  for (const std::string& name : long_names()) {
    std::string part;
    for (const std::string& piece : pieces(name, generator)) part = split::name_part_for_stem(part + piece);
    ASSERT_EQ(part, split::name_part_for_stem(name)) << name;
  }
}

TEST(SourceSurvey, KeepsOfALongNameWhatDecidesItsFileName) {
  // Line breaks come as text of their own: many small pieces, then large ones.
  const std::string name = "\n  " + repeat("긴 이름\n", 100000) + std::string(8 << 20, 'x') + std::string(1 << 20, ' ');
  split::SourceSurvey survey;
  xml::read_text("<gpx><trk><name>" + name + "</name></trk><trk><name> \n </name></trk></gpx>", survey, 1 << 16);
  const std::vector<split::TrackSummary>& tracks = survey.summary.tracks;
  ASSERT_EQ(tracks.size(), 2u);
  ASSERT_TRUE(tracks[0].name);
  EXPECT_LT(tracks[0].name->size(), 1u << 16);  // less than the reader's buffer of text
  EXPECT_EQ(split::file_stem(*tracks[0].name), split::file_stem(name));
  ASSERT_TRUE(tracks[1].name);                 // white space is a name, though no stem is left of it
  EXPECT_EQ(split::file_stem(*tracks[1].name), "unnamed_track");
}
