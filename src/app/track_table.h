// A source's listed tracks as the command line prints them, a line per track: position, name,
// local start, points and kilometres, tab-separated; or a JSON array of objects.
#pragma once

#include <string>
#include <vector>

#include "app/listed_tracks.h"

// The lines of the tab-separated table, without their line breaks.
std::vector<std::string> track_lines(const ListedSource& source);
// The JSON array, one object a line.
std::string track_json(const ListedSource& source);
