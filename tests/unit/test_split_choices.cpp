// What a person can choose of a split beyond its paths: which tracks, names that start with
// the track's date, and the whole tracks of a broken source; and what the survey learns of
// each track for the list to choose from.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gpx_sources.h"
#include "split/file_names.h"
#include "split/split_source.h"
#include "split_in_folder.h"
#include "split_recorder.h"
#include "temporary_folder.h"
#include "time_zone.h"
#include "whole_files.h"

namespace fs = std::filesystem;

namespace {

// The sources here hold a season's metadata before their tracks.
std::string season(const std::string& body) { return gpx("\n<metadata><name>season</name></metadata>\n" + body); }

using SplitChoicesTest = SplitInFolderTest;

}  // namespace

// The choice goes by position, so two tracks both named "A" can be told apart. Each of the three
// ways must give the same counts, names and bytes, and each writes into its own folder so that no
// way sees another's files.
TEST_F(SplitChoicesTest, OnlyTheChosenTracksAreWrittenWithNamesUniqueAmongThem) {
  const std::string source = season(track("A") + track("") + track("A") + track("B"));
  for (split::WayAsked way : {split::WayAsked::chosen, split::WayAsked::smallest_pieces, split::WayAsked::exact}) {
    const std::string folder = way == split::WayAsked::chosen            ? "chosen"
                               : way == split::WayAsked::smallest_pieces ? "pieces"
                                                                         : "exact";
    split::SplitChoices choices;
    // One flag for each track in document order: here the unnamed second track and the second "A"
    // are taken, the first "A" and "B" left out.
    choices.chosen = {false, true, true, false};
    const SplitRecorder recorder = split(source, folder, choices, way);
    EXPECT_EQ(recorder.tracks, 4u);
    EXPECT_EQ(recorder.chosen, 2u);
    ASSERT_EQ(recorder.results.size(), 2u);
    // The unnamed track counts its position among all tracks; the third track is the first
    // "A" written.
    EXPECT_EQ(files_in(temp / folder), (std::vector<std::string>{"A.gpx", "track_2.gpx"}));
    // Splitting all four tracks gives the reference. There the third track has to yield to the
    // first "A" and becomes A_1.gpx, while among the chosen ones it is A.gpx; the bytes must match
    // although the file names differ.
    SplitRecorder whole = split(source, folder + "_all", {}, way);
    EXPECT_EQ(read_file(temp / folder / "track_2.gpx"), read_file(temp / (folder + "_all") / "track_2.gpx"));
    EXPECT_EQ(read_file(temp / folder / "A.gpx"), read_file(temp / (folder + "_all") / "A_1.gpx"));
  }
  // Choices made for another version of the source are not applied to this one.
  split::SplitChoices stale;
  // Two flags cannot belong to a source of four tracks, and that mismatch in number is what ends
  // the split with SourceChanged.
  stale.chosen = {true, true};
  EXPECT_THROW(split(source, "stale", stale), split::SourceChanged);
}

TEST_F(SplitChoicesTest, DatedNamesStartWithTheLocalDateOfTheFirstTimeInTheTrack) {
  // POSIX writes the offset with its sign turned round, so KST-9 is nine hours ahead of UTC. 22:30
  // UTC on 2 May is therefore 07:30 on 3 May, and a date taken in UTC would fail the first
  // expectation.
  const TimeZone zone("KST-9");
  const std::string long_name(300, 'x');
  // The first time met belongs to another namespace and must be passed over. The track's own first
  // time, 01:00 at +09:00, is still 2 May in UTC but 3 May locally, and the later point in June
  // must not replace it.
  const std::string other_time =
      "<trk><name>Ride</name><extensions><t:time xmlns:t='urn:t'>1999-01-01T00:00:00Z</t:time></extensions>"
      "<trkseg><trkpt lat='1' lon='2'><time>2024-05-03T01:00:00+09:00</time></trkpt>"
      "<trkpt lat='1' lon='2'><time>2024-06-01T00:00:00Z</time></trkpt></trkseg></trk>";
  const SplitRecorder recorder = [&] {
    split::SplitChoices choices;
    choices.name_pattern = split::dated_name_pattern;
    // The times without a zone fall on 3 May whether they are read as local time or as UTC (15:00
    // local), so these expectations do not depend on which is used.
    return split(season(track("Ride", at_time("2024-05-02T22:30:00Z")) + other_time + track("Ride") +
                        track("Walk", at_time("yesterday")) + track(long_name, at_time("2024-05-03T06:00:00")) +
                        track("", at_time("2024-05-03T06:00:00"))),
                 "dated", choices);
  }();
  ASSERT_EQ(recorder.results.size(), 6u);
  EXPECT_EQ(recorder.results[0].filename, "2024-05-03 Ride.gpx");    // 07:30 in Seoul
  EXPECT_EQ(recorder.results[1].filename, "2024-05-03 Ride_1.gpx");  // its own time, not another namespace's
  // Names are made unique after the date is added: this third "Ride" has no date, so it clashes
  // with neither dated one and needs no number.
  EXPECT_EQ(recorder.results[2].filename, "Ride.gpx");               // no time
  EXPECT_EQ(recorder.results[3].filename, "Walk.gpx");               // no readable time
  // The date and its space take 11 of the 240 bytes allowed before the extension, which leaves 229
  // for the name.
  EXPECT_EQ(recorder.results[4].filename, "2024-05-03 " + std::string(240 - 11, 'x') + ".gpx");
  EXPECT_EQ(recorder.results[5].filename, "2024-05-03 track_6.gpx");
  EXPECT_EQ(files_in(temp / "dated").size(), 6u);
}

// A pattern may change only what the files are called. Each source is split twice, with and
// without the pattern, and the files of the same track are compared byte for byte.
TEST_F(SplitChoicesTest, NamesFromAPatternNameTheFilesOfTheUsualSplit) {
  const TimeZone zone("KST-9");
  const std::string hike = "<trk><name>북한산</name><type>hiking</type><trkseg><trkpt lat='1' lon='2'>"
                           "<time>2024-05-02T22:15:00Z</time></trkpt></trkseg></trk>";
  const std::string source =
      season(hike + track("Ride", at_time("2024-05-03T06:00:00Z")) + track("") + track("Ride", at_time("2024-05-03T06:00:00Z")));
  const std::vector<std::string> usual = {"북한산.gpx", "Ride.gpx", "track_3.gpx", "Ride_1.gpx"};
  // In UTC+9, 22:15 UTC becomes 0715 on the next day and 06:00 UTC becomes 1500. A part the track
  // lacks leaves no stray space, as with the missing type of "Ride", and a track with none of the
  // parts falls back to its position.
  const std::vector<std::string> patterned = {"2024-05-03 0715 북한산 hiking.gpx", "2024-05-03 1500 Ride.gpx",
                                              "track_3.gpx", "2024-05-03 1500 Ride_1.gpx"};
  for (split::WayAsked way : {split::WayAsked::chosen, split::WayAsked::smallest_pieces, split::WayAsked::exact}) {
    const std::string folder = std::to_string(static_cast<int>(way));
    split::SplitChoices choices;
    choices.name_pattern = "{date} {time} {name} {type}";
    const SplitRecorder recorder = split(source, folder + "_pattern", choices, way);
    split(source, folder + "_usual", {}, way);
    ASSERT_EQ(recorder.results.size(), usual.size());
    for (std::size_t i = 0; i < usual.size(); ++i) {
      EXPECT_EQ(recorder.results[i].filename, patterned[i]) << i;
      EXPECT_EQ(read_file(temp / (folder + "_pattern") / fs::u8path(patterned[i])),
                read_file(temp / (folder + "_usual") / fs::u8path(usual[i])))
          << i;
    }
  }
}

// Salvaging is checked against a control: the same text cut by hand after its last whole track and
// closed properly must give the same names and bytes.
TEST_F(SplitChoicesTest, ABrokenSourceGivesTheWholeTracksBeforeTheBreakAsTheCutSourceWould) {
  struct Case {
    const char* label;
    std::string content;
    std::size_t whole;  // whole tracks; the cut comes right after the last one's end tag
  };
  const std::string four = track("A") + track("B") + track("C") + track("D");
  // Whole tracks count only up to the break: in the malformed case "D" is complete but comes after
  // it, so the count is 2. In the last case the unfinished track declares a prefix, which must
  // leave no trace in the files of the two before it.
  const Case cases[] = {
      {"cut inside a track", season(four).substr(0, season(four).find("<name>D") + 9), 3},
      {"cut right after a track", season(four).substr(0, season(four).find("<trk><name>D")), 3},
      {"malformed in the middle", season(track("A") + track("B") + "<trk><name>C</nome></trk>\n" + track("D")), 2},
      {"cut inside the root's end tag", season(four).substr(0, season(four).size() - 3), 4},
      {"a declaration inside a later track", season(track("A") + track("B") + "<trk xmlns:g='urn:g'><g:x>") , 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The index comes from the address of the element, so c has to stay a reference into the
    // array.
    const std::string name = "case" + std::to_string(&c - cases);
    // Without the salvage choice a broken source leaves no file, but the listener still learns how
    // many tracks could be saved.
    const SplitRecorder refused = split(c.content, name + "_refused");
    EXPECT_TRUE(refused.read_error);
    EXPECT_EQ(refused.salvageable, c.whole);
    EXPECT_TRUE(files_in(temp / (name + "_refused")).empty());

    split::SplitChoices salvage;
    salvage.salvage = true;
    const SplitRecorder salvaged = split(c.content, name, salvage);
    EXPECT_EQ(salvaged.salvaged, c.whole);
    EXPECT_EQ(salvaged.results.size(), c.whole);
    std::size_t cut = 0;
    // Each step moves past one more "</trk>", six characters long, so after c.whole steps cut lies
    // just behind the last whole track.
    for (std::size_t i = 0; i < c.whole; ++i) cut = c.content.find("</trk>", cut) + 6;
    split(c.content.substr(0, cut) + "</gpx>", name + "_cut");
    const std::vector<std::string> files = files_in(temp / name);
    ASSERT_EQ(files, files_in(temp / (name + "_cut")));
    for (const std::string& file : files) {
      EXPECT_EQ(read_file(temp / name / fs::u8path(file)), read_file(temp / (name + "_cut") / fs::u8path(file))) << file;
    }
  }
  // With fewer than two whole tracks there is nothing to split.
  const SplitRecorder one = split(season(track("A") + "<trk><name>B"), "one");
  // The one whole track is reported as 0, not 1, and asking to salvage it writes nothing either.
  EXPECT_EQ(one.salvageable, 0u);
  split::SplitChoices salvage;
  salvage.salvage = true;
  EXPECT_EQ(split(season(track("A") + "<trk><name>B"), "one_salvaged", salvage).results.size(), 0u);
}

TEST(SourceSurveyOfTracks, CountsPointsAndMeasuresTheLineThroughEachSegment) {
  split::SourceSurvey survey(true);
  xml::read_text(
      "<gpx xmlns='http://www.topografix.com/GPX/1/1'><trk><trkseg>"
      "<trkpt lat='0' lon='0'><time>2024-05-03T06:00:00Z</time></trkpt><trkpt lat=' 1 ' lon='0'/>"
      "<trkpt lat='1' lon='1'/><trkpt lon='5'/></trkseg>"
      "<trkseg><trkpt lat='0' lon='0'/><trkpt lat='0' lon='1.0'><time>later</time></trkpt>"
      "<x:trkpt xmlns:x='urn:x' lat='50' lon='50'/></trkseg></trk><trk/></gpx>",
      survey);
  const std::vector<split::TrackSummary>& tracks = survey.summary.tracks;
  ASSERT_EQ(tracks.size(), 2u);
  // Four points in the first segment and two in the second; the x:trkpt is of another namespace
  // and does not count.
  EXPECT_EQ(tracks[0].points, 6u);  // one without a latitude is a point that is not measured
  // One degree north and one degree east at latitude 1, then one degree along the equator. The
  // jump between the segments, some 157 km, is not part of the length, and the spaces around ' 1 '
  // do not spoil the latitude.
  EXPECT_NEAR(tracks[0].length, 111194.93 + 111177.99 + 111194.93, 0.1);
  EXPECT_EQ(tracks[0].start_time, "2024-05-03T06:00:00Z");
  EXPECT_EQ(tracks[1].points, 0u);
  EXPECT_EQ(tracks[1].length, 0);
  EXPECT_FALSE(tracks[1].start_time);
}

TEST_F(SplitChoicesTest, NamesThatReadAlikeGetFilesThatReadApartAndKeepTheirBytesInside) {
  const std::string walk = "\uD55C\uAC15 \uC0B0\uCC45";  // 한강 산책, and below as decomposed jamo
  // The variants of "Ride" differ only in characters that are not normally visible, so they share
  // one count, _1 to _5. The last name is the same Korean text in other code points: its file name
  // is expected composed and numbered.
  const std::vector<std::string> names = {"Ride",       "Ride\u200B", "Ride\u200D",
                                          "Ride\u2060", "Ride\u00AD", "Ride\uFEFF",
                                          walk,         "\u1112\u1161\u11AB\u1100\u1161\u11BC \u1109\u1161\u11AB\u110E\u1162\u11A8"};
  std::string body;
  for (const std::string& name : names) body += track(name);
  const SplitRecorder recorder = split(season(body), "alike");
  const std::vector<std::string> expected = {"Ride.gpx",   "Ride_1.gpx", "Ride_2.gpx",    "Ride_3.gpx",
                                             "Ride_4.gpx", "Ride_5.gpx", walk + ".gpx", walk + "_1.gpx"};
  ASSERT_EQ(recorder.results.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(recorder.results[i].filename, expected[i]) << i;
    EXPECT_FALSE(recorder.results[i].error) << i;
    // The numbering and composing stop at the file name: the name element must still hold the
    // exact bytes of the source.
    EXPECT_NE(read_file(temp / "alike" / fs::u8path(expected[i])).find("<name>" + names[i] + "</name>"), std::string::npos) << i;
  }
  std::vector<std::string> sorted = expected;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(files_in(temp / "alike"), sorted);
}
