/*
 * Writes a listed source's tracks as text, either as tab-separated lines or as a JSON array. Both
 * forms take an optional list of file names, which is either empty or holds one for each track in
 * the same order. Names are cleaned or escaped on the way, so they cannot break the format around
 * them.
 */
#include "app/track_table.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>

#include "split/track_times.h"

namespace {

// A name as a field of a line: a tab or a line break in it would start another field or
// line, so every control character is a space.
std::string one_field(std::string text) {
  for (char& c : text) {
    // The cast matters where char is signed: UTF-8 bytes above 0x7f would be negative and turn
    // into spaces.
    if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f') c = ' ';
  }
  return text;
}

}  // namespace

std::string json_string(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      quoted += escaped;
    } else {
      quoted += c;
    }
  }
  return quoted + '"';
}

std::vector<std::string> track_lines(const ListedSource& source, const std::vector<std::string>& files) {
  std::vector<std::string> lines;
  lines.reserve(source.tracks.size());
  for (std::size_t i = 0; i < source.tracks.size(); ++i) {
    const ListedTrack& track = source.tracks[i];
    lines.push_back(track.position_text() + '\t' + one_field(track.name) + '\t' + std::string(track.start_text()) +
                    '\t' + std::to_string(track.points) + '\t' + track.kilometres() +
                    (files.empty() ? "" : '\t' + one_field(files[i])));
  }
  return lines;
}

// The opening bracket carries no indent, so the array can follow a key on its line; indent applies
// to the lines after it. No tracks give "[]".
std::string track_json(const ListedSource& source, const std::string& indent, const std::vector<std::string>& files) {
  std::string json = "[";
  for (std::size_t i = 0; i < source.tracks.size(); ++i) {
    const ListedTrack& track = source.tracks[i];
    const std::string_view start = track.start_text();
    // Positions count from 1, piece is left out when it is 0, and an empty start becomes null.
    json += std::string(i == 0 ? "\n" : ",\n") + indent + "  {\"position\": " + std::to_string(track.track + 1) +
            (track.piece > 0 ? ", \"piece\": " + std::to_string(track.piece) : std::string()) +
            ", \"name\": " + json_string(track.name) +
            ", \"start\": " + (start.empty() ? "null" : json_string(std::string(start))) +
            ", \"points\": " + std::to_string(track.points) + ", \"km\": " + track.kilometres() +
            (files.empty() ? "" : ", \"file\": " + json_string(files[i])) + "}";
  }
  return json + (source.tracks.empty() ? "]" : "\n" + indent + "]");
}
