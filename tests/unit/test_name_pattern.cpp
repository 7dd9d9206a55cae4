// File names made from a pattern of fields, and the type the survey learns for {type}.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "split/file_names.h"
#include "split/name_pattern.h"
#include "split/source_survey.h"
#include "xml/reader.h"

namespace {

split::NameFields ride() {
  split::NameFields fields;
  fields.name = "Ride";
  fields.date = "2024-05-03";
  fields.time = "0715";
  fields.type = "hiking";
  fields.position = 7;
  fields.source = "trip";
  return fields;
}

split::NameFields without_details() {
  split::NameFields fields = ride();
  fields.date.reset();
  fields.time.reset();
  fields.type.reset();
  return fields;
}

}  // namespace

TEST(NamePattern, PutsEachFieldInPlaceAndTidiesWhatEmptyFieldsLeave) {
  split::NameFields in_pieces = ride();
  in_pieces.piece = 2;
  split::NameFields odd_type = ride();
  odd_type.type = "  .road\tbike<2>. \n";
  split::NameFields blank_type = ride();
  blank_type.type = " . ";
  split::NameFields odd_name = without_details();
  odd_name.name = "_a  b_";
  split::NameFields dated_odd_name = odd_name;
  dated_odd_name.date = "2024-05-03";
  split::NameFields device = ride();
  device.type = "con";
  const std::string x239(239, 'x');
  split::NameFields long_name = ride();
  long_name.name = x239;
  struct Case {
    const char* pattern;
    split::NameFields fields;
    std::string stem;
  };
  const Case cases[] = {
      {"{name}", ride(), "Ride"},
      {"{date} {time} {name} {type}", ride(), "2024-05-03 0715 Ride hiking"},
      {"{n}-{source} {piece}", ride(), "7-trip"},
      {"{name} ({piece})", in_pieces, "Ride (2)"},
      // Empty fields: the spaces they leave in a row become one, and the spaces, "-", "_" and
      // full stops left at either end go.
      {"{date} {time} {name} - {type}", without_details(), "Ride"},
      {" {date}_{name}__{type}. ", without_details(), "Ride"},
      {"{type}  {name}", ride(), "hiking Ride"},
      // A field's own text stays as the usual names have it.
      {"{date} {name}", odd_name, "_a  b_"},
      {"{date} {name}", dated_odd_name, "2024-05-03 _a  b_"},
      // Nothing left: the usual name of a track without one.
      {"{type}", without_details(), "track_7"},
      {"- {piece} _", ride(), "track_7"},
      {"", ride(), "track_7"},
      {"{type}", blank_type, "track_7"},
      // What a file name cannot hold, in the pattern or the type, made safe; the type trimmed
      // as a name is.
      {"a/b:{type}", odd_type, "a_b_road_bike_2_"},
      // Braces that name no field stay as written.
      {"{x} {name} {", ride(), "{x} Ride {"},
      {"{{name}}", ride(), "{Ride}"},
      {"}{name}{ }", ride(), "}Ride{ }"},
      // Cut as any stem, and what the cut leaves at the end trimmed.
      {"{name} {type}", long_name, x239},
      {"{date} {name}", long_name, "2024-05-03 " + std::string(229, 'x')},
      {"{type}", device, platform::file_names_can_name_devices ? "con_" : "con"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(split::stem_from_pattern(c.pattern, c.fields), c.stem) << c.pattern;
  }
}

TEST(NamePattern, TheUsualAndTheDatedPatternsGiveTheNamesTheyAlwaysGave) {
  const std::vector<std::string> names = {"Morning Ride", "abc. .", "  _x_ ", "a  b", "...", "aux", "\u0301x",
                                         std::string(300, 'y')};
  for (const std::string& name : names) {
    split::NameFields fields = ride();
    fields.name = split::file_stem(name);
    EXPECT_EQ(split::stem_from_pattern(split::usual_name_pattern, fields), fields.name) << name;
    std::string dated = "2024-05-03 " + fields.name;
    split::cut_stem(dated);
    EXPECT_EQ(split::stem_from_pattern(split::dated_name_pattern, fields), dated) << name;
    fields.date.reset();
    EXPECT_EQ(split::stem_from_pattern(split::dated_name_pattern, fields), fields.name) << name;
  }
}

TEST(NamePattern, TellsUnknownFieldsAndWhetherTheSurveyMustLearnDetails) {
  EXPECT_EQ(split::unknown_field("{date} {nmae} {x}"), "{nmae}");
  EXPECT_EQ(split::unknown_field("{}"), "{}");
  EXPECT_EQ(split::unknown_field("{name} {n} {piece} {source} { {"), std::nullopt);
  EXPECT_FALSE(split::pattern_needs_details("{name} {n} {piece} {source} {x}"));
  for (const char* pattern : {"{date}", "{time}", "a {type}"}) EXPECT_TRUE(split::pattern_needs_details(pattern)) << pattern;
}

TEST(NamePattern, TheSurveyLearnsEachTracksOwnTypeOnlyWithDetails) {
  const std::string source =
      "<gpx xmlns='http://www.topografix.com/GPX/1/1'>"
      "<trk><name>A</name><t:type xmlns:t='urn:t'>other</t:type><type> hiking <b/>more</type><type>second</type>"
      "<trkseg><trkpt lat='1' lon='2'><type>point</type></trkpt></trkseg></trk>"
      "<trk><extensions><type>inside</type></extensions><type/></trk></gpx>";
  for (const bool details : {false, true}) {
    split::SourceSurvey survey(details);
    xml::read_text(source, survey);
    const std::vector<split::TrackSummary>& tracks = survey.summary.tracks;
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(survey.summary.type_of(tracks[0]), details ? std::optional<std::string>(" hiking ") : std::nullopt);
    EXPECT_EQ(survey.summary.type_of(tracks[1]), std::nullopt);
  }
}
