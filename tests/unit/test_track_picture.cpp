// What a picture of a track is drawn from and where its lines go: the survey keeps a few
// points of each track, spread over the whole of it, and the drawing fits them to a canvas.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/texts.h"
#include "app/track_drawing.h"
#include "split/source_survey.h"
#include "split/track_outline.h"

namespace {

split::TrackPoint numbered(std::size_t i) { return {0, 0, NAN, static_cast<float>(i)}; }

}  // namespace

TEST(TrackOutline, KeepsFewPointsSpreadEvenlyWithTheFirstAndTheLast) {
  // Points of 10 bytes each; a gap between points kept of 100 bytes keeps every tenth.
  struct Case { std::size_t given; std::uint64_t gap; std::size_t most; };
  for (const Case c : {Case{1, 0, 1}, {2, 0, 2}, {512, 0, 512}, {513, 0, 512}, {1000, 0, 512}, {1025, 0, 512},
                       {100000, 0, 512}, {1000, 100, 101}, {1001, 100, 102}, {100000, 100, 512}}) {
    const std::size_t given = c.given;
    SCOPED_TRACE(testing::Message() << given << " points, " << c.gap << " bytes between");
    split::OutlineBuilder builder;
    for (std::size_t i = 0; i < given; ++i) builder.add(numbered(i), 10 * i, c.gap);
    const split::TrackOutline outline = builder.end();
    const std::vector<split::TrackPoint>& kept = outline.points();
    ASSERT_LE(kept.size(), c.most) << given;
    EXPECT_GE(kept.size(), std::min<std::size_t>(given, c.most / 2)) << given;
    EXPECT_EQ(kept.front().distance, 0) << given;
    EXPECT_EQ(kept.back().distance, given - 1) << given;
    // One step between all but the last, which may come sooner.
    if (kept.size() < 3) continue;
    const float step = kept[1].distance - kept[0].distance;
    for (std::size_t i = 1; i + 1 < kept.size(); ++i) EXPECT_EQ(kept[i].distance - kept[i - 1].distance, step) << given;
    EXPECT_LE(kept.back().distance - kept[kept.size() - 2].distance, step) << given;
  }
}

TEST(TrackOutline, TheSurveyKeepsThePlacesElevationsAndDistancesOfPoints) {
  split::SourceSurvey survey(true);
  xml::read_text(
      "<gpx xmlns='http://www.topografix.com/GPX/1/1'><trk><trkseg>"
      "<trkpt lat='0' lon='0'><ele> 12.5 </ele></trkpt><trkpt lat='1' lon='0'/><trkpt lon='5'><ele>9</ele></trkpt>"
      "</trkseg><trkseg><trkpt lat='1' lon='1'><ele>high</ele><x:ele xmlns:x='urn:x'>3</x:ele></trkpt>"
      "<trkpt lat='1' lon='2'><ele>-4</ele><extensions><ele>7</ele></extensions></trkpt></trkseg></trk>"
      "<trk><trkseg><trkpt lat='2' lon='2'/></trkseg></trk><trk/></gpx>",
      survey);
  const std::vector<split::TrackSummary>& tracks = survey.summary.tracks;
  ASSERT_EQ(tracks.size(), 3u);
  const std::vector<split::TrackPoint>& points = tracks[0].outline.points();
  ASSERT_EQ(points.size(), 4u);  // the point without a latitude has no place
  const float elevations[] = {12.5f, NAN, NAN, -4};
  const double distances[] = {0, 111194.93, 111194.93, 111194.93 + 111177.99};
  const double latitudes[] = {0, 1, 1, 1}, longitudes[] = {0, 0, 1, 2};
  for (std::size_t i = 0; i < points.size(); ++i) {
    EXPECT_EQ(points[i].latitude, latitudes[i]) << i;
    EXPECT_EQ(points[i].longitude, longitudes[i]) << i;
    if (std::isnan(elevations[i])) EXPECT_TRUE(std::isnan(points[i].elevation)) << i;
    else EXPECT_EQ(points[i].elevation, elevations[i]) << i;
    EXPECT_NEAR(points[i].distance, distances[i], 0.1) << i;
  }
  EXPECT_EQ(tracks[1].outline.points().size(), 1u);
  EXPECT_TRUE(tracks[2].outline.points().empty());

  // In a large source each outline keeps a point only so many bytes after the last: a
  // source's outlines together keep a bounded number of points, however many its tracks.
  std::string many;
  for (int i = 0; i < 1000; ++i) many += "<trkpt lat='1' lon='" + std::to_string(i) + "'/>";
  const std::string large = "<gpx xmlns='http://www.topografix.com/GPX/1/1'><trk><trkseg>" + many +
                            "</trkseg></trk></gpx>";
  const std::uint64_t gap = 100;
  split::SourceSurvey spaced(true, false, gap * split::TrackOutline::most_points_of_a_source);
  xml::read_text(large, spaced);
  const std::vector<split::TrackPoint>& outline = spaced.summary.tracks.at(0).outline.points();
  EXPECT_LE(outline.size(), many.size() / gap + 2);
  EXPECT_GE(outline.size(), many.size() / (2 * gap));  // each point counted is less than two gaps after the last
  EXPECT_EQ(outline.front().longitude, 0);
  EXPECT_EQ(outline.back().longitude, 999);

  split::SourceSurvey plain;  // a survey without details keeps none
  xml::read_text(
      "<gpx xmlns='http://www.topografix.com/GPX/1/1'><trk><trkseg><trkpt lat='2' lon='2'/></trkseg></trk></gpx>", plain);
  EXPECT_TRUE(plain.summary.tracks.at(0).outline.points().empty());
}

TEST(TrackDrawing, ChoosesARoundScaleDistance) {
  const std::vector<std::pair<double, double>> cases = {{0.3, 1},    {1, 1},     {1.9, 1},       {4.99, 2},
                                                        {99.9, 50},  {100, 100}, {1234, 1000},   {2500, 2000},
                                                        {7300, 5000}, {49999, 20000}};
  for (const auto& [most, round] : cases) EXPECT_EQ(round_scale_distance(most), round) << most;
  for (const auto& [metres, label] : std::vector<std::pair<double, std::string>>{{1, "1 m"}, {500, "500 m"},
                                                                                 {1000, "1 km"}, {20000, "20 km"}}) {
    EXPECT_EQ(texts::scale_distance(metres), label);
  }
}

TEST(TrackDrawing, ATrackAcrossTheDateLineIsDrawnAsOneElsewhere) {
  auto square_at = [](float west) {
    auto east_of = [&](float degrees) { return west + degrees > 180 ? west + degrees - 360 : west + degrees; };
    return std::vector<split::TrackPoint>{{0, east_of(0), NAN, 0}, {0, east_of(0.01f), NAN, 1112},
                                          {0.01f, east_of(0.01f), NAN, 2224}, {0.01f, east_of(0), NAN, 3336}};
  };
  const std::optional<TrackDrawing> here = draw_track(square_at(0), 300, 200, 10);
  const std::optional<TrackDrawing> across = draw_track(square_at(179.995f), 300, 200, 10);
  ASSERT_TRUE(here && across);
  ASSERT_EQ(across->shape.size(), here->shape.size());
  for (std::size_t i = 0; i < here->shape.size(); ++i) {
    // Single precision holds a longitude near 180 to about a metre: half a pixel here.
    EXPECT_NEAR(across->shape[i].x, here->shape[i].x, 0.5) << i;
    EXPECT_NEAR(across->shape[i].y, here->shape[i].y, 0.5) << i;
  }
  EXPECT_EQ(across->scale_metres, here->scale_metres);
}

TEST(TrackDrawing, FitsASquareTrackNorthUpWithItsScaleAndProfile) {
  // A square of about 1.11 km a side at the equator, walked from its south-west corner
  // east, north, west and back; its elevations rise to the north-east corner.
  constexpr float side = 0.01f;
  const std::vector<split::TrackPoint> square = {{0, 0, 100, 0},
                                                 {0, side, 150, 1112},
                                                 {side, side, 300, 2224},
                                                 {side, 0, 250, 3336},
                                                 {0, 0, 100, 4448}};
  for (bool with_elevations : {true, false}) {
    std::vector<split::TrackPoint> points = square;
    if (!with_elevations) for (split::TrackPoint& p : points) p.elevation = NAN;
    const std::optional<TrackDrawing> drawing = draw_track(points, 300, 200, 10);
    ASSERT_TRUE(drawing);
    const CanvasBox& box = drawing->shape_box;
    const double centre_x = (box.left + box.right) / 2, centre_y = (box.top + box.bottom) / 2;
    const double half = std::min(box.right - box.left, box.bottom - box.top) / 2;
    const std::vector<std::pair<double, double>> corners = {{centre_x - half, centre_y + half},
                                                           {centre_x + half, centre_y + half},
                                                           {centre_x + half, centre_y - half},
                                                           {centre_x - half, centre_y - half},
                                                           {centre_x - half, centre_y + half}};
    ASSERT_EQ(drawing->shape.size(), corners.size());
    for (std::size_t i = 0; i < corners.size(); ++i) {
      EXPECT_NEAR(drawing->shape[i].x, corners[i].first, 0.01) << i;
      EXPECT_NEAR(drawing->shape[i].y, corners[i].second, 0.01) << i;
    }
    EXPECT_EQ(drawing->start.x, drawing->shape.front().x);
    EXPECT_EQ(drawing->end.y, drawing->shape.back().y);
    // The bar is as long as its distance at the square's scale, and no longer than a third of the box.
    const double pixels_per_metre = 2 * half / (side * 3.14159265358979323846 / 180 * 6371000);
    EXPECT_NEAR(drawing->scale_right.x - drawing->scale_left.x, drawing->scale_metres * pixels_per_metre, 0.01);
    EXPECT_LE(drawing->scale_right.x - drawing->scale_left.x, (box.right - box.left) / 3);
    EXPECT_EQ(drawing->scale_metres, round_scale_distance((box.right - box.left) / 3 / pixels_per_metre));
    EXPECT_GT(drawing->scale_left.y, box.bottom);
    EXPECT_LT(drawing->scale_left.y, with_elevations ? drawing->profile_box.top : 200);

    if (!with_elevations) {
      EXPECT_TRUE(drawing->profile.empty());
      continue;
    }
    const CanvasBox& profile = drawing->profile_box;
    EXPECT_GE(profile.top, drawing->scale_left.y);
    EXPECT_LE(profile.bottom, 200 - 10);
    ASSERT_EQ(drawing->profile.size(), 5u);
    EXPECT_EQ(drawing->profile[0].x, profile.left);
    EXPECT_EQ(drawing->profile[4].x, profile.right);
    EXPECT_NEAR(drawing->profile[1].x, profile.left + (profile.right - profile.left) / 4, 0.01);
    EXPECT_EQ(drawing->profile[0].y, profile.bottom);  // the lowest
    EXPECT_EQ(drawing->profile[2].y, profile.top);     // the highest
    EXPECT_NEAR(drawing->profile[1].y, profile.bottom - (profile.bottom - profile.top) / 4, 0.01);
  }
}

TEST(TrackDrawing, DrawsNothingWithoutPointsAndADotForOnePlace) {
  EXPECT_FALSE(draw_track({}, 300, 200, 10));
  const std::optional<TrackDrawing> dot = draw_track({{37.5f, 127, 20, 0}, {37.5f, 127, 20, 0}}, 300, 200, 10);
  ASSERT_TRUE(dot);
  EXPECT_EQ(dot->start.x, (dot->shape_box.left + dot->shape_box.right) / 2);
  EXPECT_EQ(dot->end.y, (dot->shape_box.top + dot->shape_box.bottom) / 2);
  EXPECT_GE(dot->scale_metres, 1);
  ASSERT_EQ(dot->profile.size(), 2u);  // level: along the middle
  EXPECT_EQ(dot->profile[0].y, (dot->profile_box.top + dot->profile_box.bottom) / 2);
}
