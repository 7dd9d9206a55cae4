// Tracks cut into track pieces, each written to a file of its own: every piece's file is the
// track without the other pieces' points and without the segments left with none, each
// removed element taken out with the white space after it; whichever way the split goes.
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "split/file_names.h"
#include "split/split_source.h"
#include "split_in_folder.h"
#include "split_recorder.h"
#include "temporary_folder.h"
#include "time_zone.h"
#include "whole_files.h"

namespace fs = std::filesystem;
using split::TrackPieceChoice;
using split::TrackPieceRule;

namespace {

// Every source here holds metadata, the track to cut and a plain track after it.
const std::string plain = "<trk><name>plain</name><trkseg><trkpt lat=\"5\" lon=\"5\" /></trkseg></trk>\n";

// The head is deliberately not in the writer's form: single quotes, UTF-8 in capitals, and line
// breaks after the gpx start tag and at the end. file_of() shows what becomes of them, so a
// comparison covers the rewritten head as well as the track.
std::string source_of(const std::string& track) {
  return "<?xml version='1.0' encoding='UTF-8'?>\n<gpx xmlns='http://www.topografix.com/GPX/1/1' version='1.1'>\n"
         "<metadata><name>m</name></metadata>\n" +
         track + plain + "</gpx>\n";
}

// The file of one track as the split writes it: the tracks here are in the writer's form.
std::string file_of(const std::string& track) {
  // Both the line break between the gpx start tag and the metadata and the one after the closing
  // gpx tag are gone here, while the one after the metadata stays. The cases compare whole files,
  // so a change in any of these shows up in all of them.
  const std::string text = "<?xml version='1.0' encoding='utf-8'?>\n<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" "
                           "version=\"1.1\"><metadata><name>m</name></metadata>\n" +
                           track + "</gpx>";
  // The expected text is spelled with \n and turned into the platform's line break here, so that
  // one table serves every platform.
  std::string native;
  for (char c : text) native += c == '\n' ? std::string(platform::native_line_break) : std::string(1, c);
  return native;
}

// The longitude is fixed at 1, so points differ only in latitude and the length of a piece can be
// worked out by hand. The time goes in unchecked, which lets a case pass text that is no time,
// such as "soon".
std::string point(const std::string& lat, const std::string& time = "") {
  if (time.empty()) return "<trkpt lat=\"" + lat + "\" lon=\"1\" />";
  return "<trkpt lat=\"" + lat + "\" lon=\"1\"><time>" + time + "</time></trkpt>";
}

using TrackPiecesTest = SplitInFolderTest;

// One track, the rule that cuts it, and the files expected from it. The number of entries in
// `pieces` also decides the expected counts and file names, so an entry added there changes more
// than the text compared.
struct PiecesCase {
  const char* what;
  // The number is the pause in minutes. It does not cut under the day rule: in UTC, points 1 and 2
  // of `trip` are three hours apart and still share a piece.
  TrackPieceChoice choice;
  // In the POSIX form, where the sign counts westward: KST-9 is nine hours ahead of UTC. Point 2
  // of `trip`, at 16:00Z on 3 May, is thus at 01:00 on 4 May in Seoul and starts the second piece
  // there, but stays in the first in UTC.
  const char* zone;
  std::string track;                // named T, in the writer's form
  // Odd indents here are intended. Where the last point of a segment is removed, the line break
  // and indent after it go too, but the two spaces before it stay, so the end tag is left as "
  // </trkseg>".
  std::vector<std::string> pieces;  // what each piece's file holds of the track; one: as the whole track
};

// Two segments of a recording over local midnights: in Seoul three days, in UTC two.
const std::string trip = "<trk><name>T</name>\n"
                         " <trkseg>\n"
                         "  " + point("1", "2024-05-03T13:00:00Z") + "\n"
                         "  " + point("2", "2024-05-03T16:00:00Z") + "\n"
                         "  " + point("3") + "\n"
                         " </trkseg>\n"
                         " <trkseg>\n"
                         "  " + point("4", "2024-05-04T01:00:00Z") + "\n"
                         "  " + point("5", "2024-05-04T16:30:00Z") + "\n"
                         "  " + point("6", "2024-05-05T02:00:00+09:00") + "\n"
                         " </trkseg>\n"
                         "</trk>\n";

// In the pause case a gap of 30 minutes does not cut and one of 31 does. "soon" is passed over and
// stays with the point before it, so the next gap runs from 10:29 to 11:00, 31 minutes, and cuts
// inside a segment; 11:00 to 11:31 cuts again, and 11:31 to 12:01 does not. In the first case the
// empty segment makes no piece of its own and appears in no file: four segments, three pieces.
const std::vector<PiecesCase> cases = {
    {"segments, with extensions of a segment and of the track, and an empty segment",
     {TrackPieceRule::segment, 30},
     "UTC0",
     "<trk><name>T</name><type>hiking</type>\n"
     " <trkseg>\n"
     "  " + point("1") + "\n"
     "  " + point("2") + "\n"
     " </trkseg>\n"
     " <trkseg>\n"
     "  " + point("3") + "\n"
     "  <extensions><s>1</s></extensions>\n"
     " </trkseg>\n"
     " <trkseg>\n"
     " </trkseg>\n"
     " <trkseg>" + point("4") + "</trkseg>\n"
     " <extensions><e>x</e></extensions>\n"
     "</trk>\n",
     {"<trk><name>T</name><type>hiking</type>\n"
      " <trkseg>\n"
      "  " + point("1") + "\n"
      "  " + point("2") + "\n"
      " </trkseg>\n"
      " <extensions><e>x</e></extensions>\n"
      "</trk>\n",
      "<trk><name>T</name><type>hiking</type>\n"
      " <trkseg>\n"
      "  " + point("3") + "\n"
      "  <extensions><s>1</s></extensions>\n"
      " </trkseg>\n"
      " <extensions><e>x</e></extensions>\n"
      "</trk>\n",
      "<trk><name>T</name><type>hiking</type>\n"
      " <trkseg>" + point("4") + "</trkseg>\n"
      " <extensions><e>x</e></extensions>\n"
      "</trk>\n"}},
    {"a point inside a point goes with it, as the survey counts it",
     {TrackPieceRule::segment, 30},
     "UTC0",
     "<trk><name>T</name>\n"
     " <trkseg>\n"
     "  <trkpt lat=\"1\" lon=\"1\"><extensions>" + point("9") + "</extensions></trkpt>\n"
     "  " + point("2") + "\n"
     " </trkseg>\n"
     " <trkseg>" + point("3") + "</trkseg>\n"
     "</trk>\n",
     {"<trk><name>T</name>\n"
      " <trkseg>\n"
      "  <trkpt lat=\"1\" lon=\"1\"><extensions>" + point("9") + "</extensions></trkpt>\n"
      "  " + point("2") + "\n"
      " </trkseg>\n"
      " </trk>\n",
      "<trk><name>T</name>\n"
      " <trkseg>" + point("3") + "</trkseg>\n"
      "</trk>\n"}},
    {"one segment is one piece, written as the whole track",
     {TrackPieceRule::segment, 30},
     "UTC0",
     "<trk><name>T</name>\n <trkseg>\n  " + point("1") + "\n  " + point("2") + "\n </trkseg>\n</trk>\n",
     {"<trk><name>T</name>\n <trkseg>\n  " + point("1") + "\n  " + point("2") + "\n </trkseg>\n</trk>\n"}},
    {"days in Seoul: a point without time stays in its piece",
     {TrackPieceRule::day, 30},
     "KST-9",
     trip,
     {"<trk><name>T</name>\n"
      " <trkseg>\n"
      "  " + point("1", "2024-05-03T13:00:00Z") + "\n"
      "  </trkseg>\n"
      " </trk>\n",  // the segment removed takes the line break after it, not the indent before it
      "<trk><name>T</name>\n"
      " <trkseg>\n"
      "  " + point("2", "2024-05-03T16:00:00Z") + "\n"
      "  " + point("3") + "\n"
      " </trkseg>\n"
      " <trkseg>\n"
      "  " + point("4", "2024-05-04T01:00:00Z") + "\n"
      "  </trkseg>\n"
      "</trk>\n",
      "<trk><name>T</name>\n"
      " <trkseg>\n"
      "  " + point("5", "2024-05-04T16:30:00Z") + "\n"
      "  " + point("6", "2024-05-05T02:00:00+09:00") + "\n"
      " </trkseg>\n"
      "</trk>\n"}},
    {"days in UTC",
     {TrackPieceRule::day, 30},
     "UTC0",
     trip,
     {"<trk><name>T</name>\n"
      " <trkseg>\n"
      "  " + point("1", "2024-05-03T13:00:00Z") + "\n"
      "  " + point("2", "2024-05-03T16:00:00Z") + "\n"
      "  " + point("3") + "\n"
      " </trkseg>\n"
      " </trk>\n",
      "<trk><name>T</name>\n"
      " <trkseg>\n"
      "  " + point("4", "2024-05-04T01:00:00Z") + "\n"
      "  " + point("5", "2024-05-04T16:30:00Z") + "\n"
      "  " + point("6", "2024-05-05T02:00:00+09:00") + "\n"
      " </trkseg>\n"
      "</trk>\n"}},
    {"pauses of 29, 31 and 30 minutes, across segments, beside a time that does not read",
     {TrackPieceRule::pause, 30},
     "UTC0",
     "<trk><name>T</name>\n"
     " <trkseg>\n"
     "  " + point("1", "2024-05-03T10:00:00Z") + "\n"
     "  " + point("2", "2024-05-03T10:29:00Z") + "\n"
     "  " + point("3", "soon") + "\n"
     "  " + point("4", "2024-05-03T11:00:00Z") + "\n"
     " </trkseg>\n"
     " <trkseg>\n"
     "  " + point("5", "2024-05-03T11:31:00Z") + "\n"
     "  " + point("6", "2024-05-03T12:01:00Z") + "\n"
     " </trkseg>\n"
     "</trk>\n",
     {"<trk><name>T</name>\n"
      " <trkseg>\n"
      "  " + point("1", "2024-05-03T10:00:00Z") + "\n"
      "  " + point("2", "2024-05-03T10:29:00Z") + "\n"
      "  " + point("3", "soon") + "\n"
      "  </trkseg>\n"
      " </trk>\n",
      "<trk><name>T</name>\n"
      " <trkseg>\n"
      "  " + point("4", "2024-05-03T11:00:00Z") + "\n"
      " </trkseg>\n"
      " </trk>\n",
      "<trk><name>T</name>\n"
      " <trkseg>\n"
      "  " + point("5", "2024-05-03T11:31:00Z") + "\n"
      "  " + point("6", "2024-05-03T12:01:00Z") + "\n"
      " </trkseg>\n"
      "</trk>\n"}},
};

}  // namespace

// Runs each case once for each way and holds all of them to the same expected bytes, so a way that
// differs in a single space fails.
TEST_F(TrackPiecesTest, EachPieceIsTheTrackWithoutTheOtherPiecesPointsOnEitherWay) {
  for (const PiecesCase& c : cases) {
    // Set before the split and kept for all three ways, since the day rule cuts at midnight in
    // this zone.
    const TimeZone zone(c.zone);
    split::SplitChoices choices;
    choices.pieces = c.choice;
    for (split::WayAsked way : {split::WayAsked::chosen, split::WayAsked::smallest_pieces, split::WayAsked::exact}) {
      SCOPED_TRACE(std::string(c.what) + ", way " + std::to_string(static_cast<int>(way)));
      // The case's index comes from its address within the vector, so `c` has to stay a reference;
      // a copy would make the subtraction meaningless. A folder for each case and way keeps the
      // list of files below to those of one run.
      const std::string folder = "out" + std::to_string(&c - cases.data()) + "_" + std::to_string(static_cast<int>(way));
      const SplitRecorder recorder = split(source_of(c.track), folder, choices, way);
      // Each piece counts as a track of its own, and the plain track adds one: a track cut in
      // three gives 4.
      EXPECT_EQ(recorder.tracks, c.pieces.size() + 1);
      EXPECT_EQ(recorder.chosen, c.pieces.size() + 1);
      EXPECT_EQ(recorder.results.size(), c.pieces.size() + 1);
      std::vector<std::string> names;
      for (std::size_t piece = 0; piece < c.pieces.size(); ++piece) {
        // A track left in one piece keeps its bare name; otherwise the pieces are numbered from 1
        // in the order of the track.
        const std::string name =
            c.pieces.size() == 1 ? "T.gpx" : "T (" + std::to_string(piece + 1) + ").gpx";
        names.push_back(name);
        EXPECT_EQ(read_file(temp / folder / name), file_of(c.pieces[piece])) << name;
      }
      // The whole map is compared, so a second copy or any other reason for one fails too. A track
      // of one piece is left out, as it has no several pieces to give this reason.
      if (way == split::WayAsked::smallest_pieces && c.pieces.size() > 1) {
        EXPECT_EQ(figures.copied_again_for, (std::map<split::WayReason, std::size_t>{{split::WayReason::several_pieces, 1}}));
      }
      // The list must match exactly, so a file too many, such as one for an empty segment, fails
      // as well.
      names.push_back("plain.gpx");
      EXPECT_EQ(files_in(temp / folder), names);
      EXPECT_EQ(read_file(temp / folder / "plain.gpx"), file_of(plain));
    }
  }
}

// First checks what the survey records for each piece, then splits the same source with some of
// the pieces chosen by their position in that record.
TEST_F(TrackPiecesTest, PiecesAreChosenEachAloneAndDatedByTheirOwnStart) {
  const TimeZone zone("KST-9");
  split::SplitChoices choices;
  choices.pieces = {TrackPieceRule::day, 30};
  // The survey learns where each piece starts, when, and its points and length.
  const fs::path source = temp / "trip.gpx";
  write_file(source, source_of(trip));
  const split::SurveyedSource surveyed =
      split::survey_source(platform::SourceFile(source), false, nullptr, {}, choices.pieces);
  // An assertion that ends the test, because the next line dereferences the value; the size is
  // asserted below for the same reason, before the pieces are indexed.
  ASSERT_TRUE(surveyed.summary.tracks[0].pieces());
  const split::TrackPieces& pieces = *surveyed.summary.tracks[0].pieces();
  ASSERT_EQ(pieces.size(), 3u);
  // Points are counted from 0 through the whole track, not anew in each segment: the last piece
  // starts at point 5, the second of its segment, which is index 4.
  EXPECT_EQ((std::vector<std::uint64_t>{pieces[0].first_point, pieces[1].first_point, pieces[2].first_point}),
            (std::vector<std::uint64_t>{0, 1, 4}));
  // The second piece counts the point without a time, and the three numbers add up to the track's
  // six points.
  EXPECT_EQ((std::vector<std::uint64_t>{pieces[0].points, pieces[1].points, pieces[2].points}),
            (std::vector<std::uint64_t>{1, 3, 2}));
  // The start is kept as the source spells it, in UTC on 3 May, although the piece belongs to 4
  // May in Seoul.
  EXPECT_EQ(pieces[1].start_time, "2024-05-03T16:00:00Z");
  // One degree of latitude from the second point to the third, and none across segments.
  EXPECT_NEAR(pieces[1].length, 111195, 1);
  // A single point has no length. The second piece's figure is one degree of arc on a sphere of
  // radius 6371 km: 6371000 × π / 180 is about 111195 metres.
  EXPECT_NEAR(pieces[0].length, 0, 1e-9);
  EXPECT_FALSE(surveyed.summary.tracks[1].pieces());  // a track of one piece records none

  choices.chosen = {true, true};
  // Track 0 with one flag for each of its three pieces: only the second is to be written.
  choices.chosen_pieces = {{0, {false, true, false}}};
  choices.name_pattern = split::dated_name_pattern;
  for (split::WayAsked way : {split::WayAsked::smallest_pieces, split::WayAsked::exact}) {
    const std::string folder = way == split::WayAsked::exact ? "exact" : "fast";
    const SplitRecorder recorder = split(source_of(trip), folder, choices, way);
    // All three pieces and the plain track are counted, though only two files are written.
    EXPECT_EQ(recorder.tracks, 4u);
    EXPECT_EQ(recorder.chosen, 2u);
    // The date is that of the piece's own start in local time, 01:00 on 4 May, not the track's,
    // which starts at 22:00 on 3 May. The number stays the piece's place in the track even when it
    // is written alone, and the plain track, having no time, gets no date.
    EXPECT_EQ(files_in(temp / folder), (std::vector<std::string>{"2024-05-04 T (2).gpx", "plain.gpx"}));
  }
  // A track chosen whole has all of its pieces written; pieces chosen of another version of
  // the source are not applied to this one.
  choices.chosen = {true, false};
  // Without this the flags above would still apply and only the second piece would be written.
  choices.chosen_pieces.clear();
  choices.name_pattern = split::usual_name_pattern;
  EXPECT_EQ(split(source_of(trip), "whole", choices).chosen, 3u);
  EXPECT_EQ(files_in(temp / "whole"), (std::vector<std::string>{"T (1).gpx", "T (2).gpx", "T (3).gpx"}));
  // Two flags for a track that is now cut in three: the counts disagree, so the split throws
  // instead of guessing which pieces were meant.
  choices.chosen_pieces = {{0, {true, false}}};
  EXPECT_THROW(split(source_of(trip), "stale", choices), split::SourceChanged);
}
