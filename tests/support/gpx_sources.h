// GPX sources as tests write them.
#pragma once

#include <string>

// A GPX 1.1 document of `body`, its root's start tag holding `attributes` too.
std::string gpx(const std::string& body, const std::string& attributes = "");
// A track named `name` (with no name when it is empty) of one point, which holds `inside`.
std::string track(const std::string& name, const std::string& inside = "");
// The <time> of a point.
std::string at_time(const std::string& time);
