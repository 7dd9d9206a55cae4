// The rows of several sources without a window: each source's tracks are ordered and found
// among themselves under a heading that stays in place, and a heading's choice is that of all
// its source's tracks, those the find hides too.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/track_rows.h"

namespace {

struct Track {
  const char* name;
  std::uint64_t points;
};

std::shared_ptr<const ListedSource> listed(const std::vector<Track>& tracks) {
  auto source = std::make_shared<ListedSource>();
  for (const Track& t : tracks) {
    ListedTrack& row = source->tracks.emplace_back();
    row.name = t.name;
    row.points = t.points;
    row.track = static_cast<std::uint32_t>(source->tracks.size() - 1);
  }
  return source;
}

// a.gpx: Bravo, alpha, Charlie; empty.gpx: none; b.gpx: delta, echo. Rows 0-3, 4, 5-7.
TrackRows three_sources() {
  TrackRows rows;
  rows.add_sources({"a.gpx", "empty.gpx", "b.gpx"});
  const std::vector<std::vector<Track>> tracks = {{{"Bravo", 5}, {"alpha", 9}, {"Charlie", 5}}, {}, {{"delta", 1}, {"echo", 7}}};
  for (std::size_t k = 0; k < tracks.size(); ++k) {
    rows.set_listed(k, listed(tracks[k]));
    rows.set_state(k, TrackRows::Source::State::listed);
    rows.take_rows(k);
  }
  return rows;
}

// The rows shown: a heading as "#" and its file's name, a track as its name, unchosen ones
// in brackets.
std::string shown(const TrackRows& rows) {
  std::string text;
  for (std::size_t row : rows.shown()) {
    const std::string name = rows.is_heading(row) ? "#" + rows.sources()[rows.source_at(row)].name : rows.track_at(row).name;
    text += (text.empty() ? "" : " ") + (rows.is_heading(row) || rows.is_chosen(row) ? name : "(" + name + ")");
  }
  return text;
}

TEST(TrackRowsTest, EachSourceIsOrderedAndFoundUnderItsOwnHeading) {
  const struct {
    const char* what;
    std::function<void(TrackRows&)> act;
    const char* shown;
  } cases[] = {
      {"as listed", [](TrackRows&) {}, "#a.gpx Bravo alpha Charlie #empty.gpx #b.gpx delta echo"},
      {"by name, in either case", [](TrackRows& r) { r.sort_by("name"); }, "#a.gpx alpha Bravo Charlie #empty.gpx #b.gpx delta echo"},
      {"by points: equal ones keep their order",
       [](TrackRows& r) { r.sort_by("points"); }, "#a.gpx Bravo Charlie alpha #empty.gpx #b.gpx delta echo"},
      {"by points reversed: equal ones still keep their order",
       [](TrackRows& r) {
         r.sort_by("points");
         r.sort_by("points");
       },
       "#a.gpx alpha Bravo Charlie #empty.gpx #b.gpx echo delta"},
      {"by choice: the chosen first, the headings where they were",
       [](TrackRows& r) {
         r.toggle_at(1);
         r.toggle_at(6);
         r.sort_by("chosen");
       },
       "#a.gpx alpha Charlie (Bravo) #empty.gpx #b.gpx echo (delta)"},
      {"found in either case: only the headings of sources with a track found",
       [](TrackRows& r) { r.keep_found("RAV"); }, "#a.gpx Bravo"},
      {"found and ordered", [](TrackRows& r) {
         r.keep_found("a");
         r.sort_by("name");
         r.sort_by("name");
       },
       "#a.gpx Charlie Bravo alpha #b.gpx delta"},
      {"the find emptied again shows a source without tracks", [](TrackRows& r) {
         r.keep_found("echo");
         r.keep_found("");
       },
       "#a.gpx Bravo alpha Charlie #empty.gpx #b.gpx delta echo"},
  };
  for (const auto& c : cases) {
    TrackRows rows = three_sources();
    c.act(rows);
    EXPECT_EQ(shown(rows), c.shown) << c.what;
  }
}

TEST(TrackRowsTest, AHeadingsChoiceIsAllItsSourcesTracksThoseTheFindHidesToo) {
  TrackRows rows = three_sources();
  rows.keep_found("ch");
  EXPECT_TRUE(rows.toggle_at(0));  // a.gpx's heading: all were chosen
  EXPECT_EQ(rows.chosen("a.gpx"), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(rows.heading_choice(rows.sources()[0]), TrackRows::Choice::none);
  EXPECT_TRUE(rows.all_chosen("b.gpx"));
  rows.toggle_at(3);  // Charlie alone
  EXPECT_EQ(rows.heading_choice(rows.sources()[0]), TrackRows::Choice::some);
  rows.toggle_at(0);  // some chosen: all become so
  EXPECT_EQ(rows.chosen("a.gpx"), (std::vector<bool>{true, true, true}));
  EXPECT_EQ(rows.heading_choice(rows.sources()[0]), TrackRows::Choice::all);
  // Choosing all or none acts on the rows shown, never on a heading.
  rows.choose_all(false);
  EXPECT_EQ(rows.chosen("a.gpx"), (std::vector<bool>{true, true, false}));
  rows.keep_found("");
  rows.choose_all(true);
  EXPECT_EQ(rows.chosen_count(), rows.track_count());
  EXPECT_FALSE(rows.is_chosen(4));  // empty.gpx's heading
  // A source without tracks has nothing its heading could change.
  EXPECT_FALSE(rows.toggle_at(4));
  EXPECT_EQ(rows.heading_choice(rows.sources()[1]), TrackRows::Choice::none);
}

TEST(TrackRowsTest, ASourceListedAnewMovesTheRowsAfterItAndTheFocusWithThem) {
  TrackRows rows = three_sources();
  rows.focus(7);  // b.gpx's echo
  rows.select_at(6, "only");
  rows.forget_rows(0);  // a.gpx's three tracks go
  EXPECT_EQ(rows.focused(), std::optional<std::size_t>(4));
  EXPECT_EQ(shown(rows), "#a.gpx #empty.gpx #b.gpx delta echo");
  EXPECT_EQ(rows.selected(), (std::vector<std::size_t>{3}));
  // The range from the anchor, which moved with its row.
  rows.select_at(4, "range");
  EXPECT_EQ(rows.selected(), (std::vector<std::size_t>{3, 4}));
  rows.focus(1);
  rows.set_listed(0, listed({{"foxtrot", 1}}));
  rows.set_state(0, TrackRows::Source::State::listed);
  rows.take_rows(0);
  EXPECT_EQ(shown(rows), "#a.gpx foxtrot #empty.gpx #b.gpx delta echo");
  EXPECT_EQ(rows.focused(), std::optional<std::size_t>(2));  // empty.gpx's heading still
  EXPECT_EQ(rows.chosen("b.gpx"), (std::vector<bool>{true, true}));
}

}  // namespace
