/*
 * Joins strings into GPX with nothing escaped, so what is passed in must already be written as
 * XML, and non-empty attributes need a leading space.
 */
#include "gpx_sources.h"

std::string gpx(const std::string& body, const std::string& attributes) {
  return "<?xml version='1.0' encoding='UTF-8'?>\n<gpx xmlns='http://www.topografix.com/GPX/1/1' version='1.1'" +
         attributes + ">" + body + "</gpx>";
}

std::string track(const std::string& name, const std::string& inside) {
  return "<trk>" + (name.empty() ? "" : "<name>" + name + "</name>") + "<trkseg><trkpt lat='1' lon='2'>" + inside +
         "</trkpt></trkseg></trk>";
}

std::string at_time(const std::string& time) { return "<time>" + time + "</time>"; }
