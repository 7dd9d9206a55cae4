// A source's listed tracks as the command line prints them, a line per track: position, name,
// local start, points and kilometres, tab-separated; or a JSON array of objects. Where each
// track's file name is given, it comes last: a field of its own, a "file" member.
#pragma once

#include <string>
#include <vector>

#include "app/listed_tracks.h"

// The lines of the tab-separated table, without their line breaks.
std::vector<std::string> track_lines(const ListedSource& source, const std::vector<std::string>& files = {});
// The JSON array, one object a line, each line after the first starting with `indent`.
std::string track_json(const ListedSource& source, const std::string& indent = "",
                       const std::vector<std::string>& files = {});
// `text`, valid UTF-8, as a JSON string.
std::string json_string(const std::string& text);
