// Where the survey finds each track's bytes, which the copy reads apart from the rest.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "split/source_survey.h"
#include "xml/reader.h"

namespace {

struct Layout {
  bool stand_alone;
  std::string before_tracks;          // the source up to the end of the root's start tag
  std::vector<std::string> tracks;    // each track's bytes
  std::string after_tracks;           // the source from the root's end tag on
};

Layout layout_of(const std::string& document) {
  split::SourceSurvey survey;
  xml::read_text(document, survey, 7);  // small chunks: offsets must hold across them
  const split::SourceSummary& summary = survey.summary;
  Layout layout{summary.tracks_stand_alone, document.substr(0, summary.root_start_tag_end), {},
                document.substr(summary.root_end_tag_begin)};
  for (const split::TrackSummary& track : summary.tracks) {
    layout.tracks.push_back(document.substr(track.bytes.begin, track.bytes.end - track.bytes.begin));
  }
  return layout;
}

const std::string gpx = "xmlns='http://www.topografix.com/GPX/1/1'";

}  // namespace

TEST(TrackLayout, EachTrackRunsFromItsStartTagToTheNextTag) {
  const std::string head = "\xEF\xBB\xBF<?xml version='1.0'?>\n<!-- <trk> -->\n<gpx " + gpx + " a='>'>";
  const std::string first = "<trk><name>A</name>\r\n<trkseg/></trk>\n <!-- gone --> text &amp; <?pi?> ";
  const std::string second = "<trk/>";
  const std::string document = head + "\n <wpt/> " + first + "<rte/>" + second + "</gpx>\n<!-- end -->\n";
  const Layout layout = layout_of(document);
  EXPECT_TRUE(layout.stand_alone);
  EXPECT_EQ(layout.before_tracks, head);
  EXPECT_EQ(layout.tracks, (std::vector<std::string>{first, second}));
  EXPECT_EQ(layout.after_tracks, "</gpx>\n<!-- end -->\n");
}

TEST(TrackLayout, OffsetsCountBytesInAnyEncoding) {
  // UTF-16 LE: every character of this text is two bytes.
  const std::string text = "<gpx " + gpx + "><trk/><trk/></gpx>";
  std::string document = "\xFF\xFE";
  for (char c : text) document += std::string{c, '\0'};
  const split::SourceSummary summary = [&] {
    split::SourceSurvey survey;
    xml::read_text(document, survey);
    return std::move(survey.summary);
  }();
  ASSERT_EQ(summary.tracks.size(), 2u);
  const std::size_t root_tag = ("<gpx " + gpx + ">").size();
  EXPECT_EQ(summary.root_start_tag_end, 2 + 2 * root_tag);
  EXPECT_EQ(summary.tracks[1].bytes.begin, 2 + 2 * (root_tag + 6));
  EXPECT_EQ(summary.tracks[1].bytes.end, 2 + 2 * (root_tag + 12));
  EXPECT_EQ(summary.root_end_tag_begin, summary.tracks[1].bytes.end);
}

TEST(TrackLayout, TracksDoNotStandAloneWhereTheirBytesWouldReadOtherwise) {
  const std::vector<std::string> documents = {
      "<gpx " + gpx + "><trk><trk/></trk><trk/></gpx>",                  // a track in a track
      "<gpx " + gpx + "><extensions><trk/></extensions><trk/></gpx>",    // a track below a child
      "<!DOCTYPE gpx [<!ENTITY e 'x'>]><gpx " + gpx + "><trk/><trk/></gpx>",  // entities may hold tags
  };
  for (const std::string& document : documents) EXPECT_FALSE(layout_of(document).stand_alone) << document;
}
