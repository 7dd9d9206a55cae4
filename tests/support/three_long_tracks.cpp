/*
 * Builds the document from one block of 20000 numbered points, repeated in each track, so that the
 * tracks differ only in name.
 */
#include "three_long_tracks.h"

std::string three_long_tracks() {
  std::string points;
  for (int i = 0; i < 20000; ++i) points += "<trkpt lat='37.5' lon='127.0'><ele>" + std::to_string(i) + "</ele></trkpt>\n";
  std::string source = "<!DOCTYPE gpx><gpx xmlns='http://www.topografix.com/GPX/1/1' version='1.1'>";
  for (const char* name : {"A", "B", "C"}) source += "<trk><name>" + std::string(name) + "</name><trkseg>" + points + "</trkseg></trk>";
  return source + "</gpx>";
}
