#include "three_long_tracks.h"

std::string three_long_tracks(bool document_type_declaration) {
  // Every track as the split writes it, so that the fast way names the files as it read them.
  std::string points;
  for (int i = 0; i < 20000; ++i) points += "<trkpt lat=\"37.5\" lon=\"127.0\"><ele>" + std::to_string(i) + "</ele></trkpt>\n";
  std::string source = document_type_declaration ? "<!DOCTYPE gpx>" : "";
  source += "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\">";
  for (const char* name : {"A", "B", "C"}) source += "<trk><name>" + std::string(name) + "</name><trkseg>" + points + "</trkseg></trk>";
  return source + "</gpx>";
}
