// The picture beside the list: selecting a row draws its track, and a track without points
// draws nothing.
#include <map>

#include "app_fixture.h"
#include "gpx_sources.h"
#include "whole_files.h"

namespace {

class TrackPictureTest : public AppTest {
 protected:
  void pick_row(int position) {
    click_row(position);
    tcl->call({"update"});
  }
  std::vector<std::string> items(const std::string& tag) {
    return tcl->list_elements(tcl->call({app->track_list.picture.canvas, "find", "withtag", tag}));
  }
  // The coordinates of the item tagged `tag` of `type`, as numbers.
  std::vector<double> coordinates(const std::string& tag, const std::string& type) {
    const std::string& canvas = app->track_list.picture.canvas;
    for (const std::string& item : items(tag)) {
      if (tcl->call({canvas, "type", item}) != type) continue;
      std::vector<double> numbers;
      for (const std::string& n : tcl->list_elements(tcl->call({canvas, "coords", item}))) {
        numbers.push_back(std::stod(n));
      }
      return numbers;
    }
    return {};
  }
};

}  // namespace

TEST_F(TrackPictureTest, TheSelectedTrackIsDrawnWithItsEndsScaleAndProfile) {
  const std::string source = (temp / "rides.gpx").u8string();
  // A square walked east, north, west and south from its south-west corner, rising to
  // the north-east corner; a track of no points; one whose points have no elevation.
  auto point = [](const char* lat, const char* lon, const char* ele) {
    return std::string("<trkpt lat='") + lat + "' lon='" + lon + "'><ele>" + ele + "</ele></trkpt>";
  };
  write_file(source, gpx("<trk><name>square</name><trkseg>" + point("37.5", "127", "100") +
                         point("37.5", "127.01", "150") + point("37.51", "127.01", "300") +
                         point("37.51", "127", "250") + point("37.5", "127", "100") + "</trkseg></trk>" +
                         "<trk><name>empty</name><trkseg/></trk>"
                         "<trk><name>flat</name><trkseg><trkpt lat='1' lon='1'/><trkpt lat='1.1' lon='1'/></trkseg></trk>"));
  answer_dialog("tk_getOpenFile", source);
  tcl->call({app->browse_file_btn, "invoke"});
  while (!app->track_list.lists(source)) tcl->handle_one_event();
  EXPECT_TRUE(items("all").empty());  // nothing selected yet
  // The picture takes no width from the rows' figures: the window grows for it, once the
  // window system has given it the size asked (on Windows, an event later).
  auto has_its_width = [&](const std::string& widget) {
    return std::stoi(tcl->call({"winfo", "width", widget})) >= std::stoi(tcl->call({"winfo", "reqwidth", widget}));
  };
  tcl->call({"update", "idletasks"});
  while (!has_its_width(app->track_list.picture.canvas)) tcl->handle_one_event();
  EXPECT_TRUE(has_its_width(app->track_list.tree));

  pick_row(1);
  for (const char* tag : {"shape", "start", "end", "scale", "profile"}) EXPECT_FALSE(items(tag).empty()) << tag;
  // North up: the first corner is the south-west one, the third the north-east one.
  const std::vector<double> shape = coordinates("shape", "line");
  ASSERT_EQ(shape.size(), 10u);
  EXPECT_LT(shape[0], shape[2]);
  EXPECT_EQ(shape[1], shape[3]);
  EXPECT_EQ(shape[2], shape[4]);
  EXPECT_GT(shape[3], shape[5]);
  EXPECT_EQ(shape[4] - shape[6], shape[2] - shape[0]);
  EXPECT_EQ(shape[0], shape[8]);
  EXPECT_EQ(shape[1], shape[9]);
  // As on the ground: a degree of longitude there is cos(37.5°) of one of latitude.
  const double across = shape[2] - shape[0], up = shape[3] - shape[5];
  EXPECT_NEAR(across / up, 0.7934, 2 / up);
  const std::vector<double> start = coordinates("start", "oval");
  ASSERT_EQ(start.size(), 4u);
  EXPECT_EQ((start[0] + start[2]) / 2, shape[0]);
  EXPECT_EQ((start[1] + start[3]) / 2, shape[1]);
  // The profile reaches from the box's bottom, at the start, to its top, at the third point.
  const std::vector<double> box = coordinates("profile", "rectangle"), profile = coordinates("profile", "line");
  ASSERT_EQ(box.size(), 4u);
  ASSERT_EQ(profile.size(), 10u);
  EXPECT_EQ(profile[0], box[0]);
  EXPECT_EQ(profile[1], box[3]);
  EXPECT_EQ(profile[5], box[1]);
  EXPECT_EQ(profile[8], box[2]);
  EXPECT_GT(box[1], shape[1]);  // below the shape
  // The bar is as long as its label says, at the scale of the square's 1,112 m from south to north.
  const std::vector<double> bar = coordinates("scale", "line");
  ASSERT_EQ(bar.size(), 4u);
  const std::string label = tcl->call({app->track_list.picture.canvas, "itemcget", items("scale").back(), "-text"});
  const std::map<std::string, double> round = {{"50 m", 50}, {"100 m", 100}, {"200 m", 200}, {"500 m", 500},
                                               {"1 km", 1000}, {"2 km", 2000}};
  ASSERT_EQ(round.count(label), 1u) << label;
  EXPECT_NEAR(bar[2] - bar[0], round.at(label) * up / 1111.95, 2);

  pick_row(2);
  EXPECT_TRUE(items("all").empty());
  pick_row(3);
  EXPECT_FALSE(items("shape").empty());
  EXPECT_TRUE(items("profile").empty());

  // Another source: no picture until a row of it is selected.
  const std::string other = (temp / "other.gpx").u8string();
  write_file(other, read_file(source));
  answer_dialog("tk_getOpenFile", other);
  tcl->call({app->browse_file_btn, "invoke"});
  EXPECT_TRUE(items("all").empty());
}
