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

namespace {

// A row of the table: a track, or one of its track pieces, whose position is then the
// track's, a full stop and the piece's number.
struct TableRow {
  std::size_t position;
  std::optional<std::size_t> piece;  // from 1
  std::string_view name;
  std::string start;
  std::uint64_t points;
  std::string kilometres;
};

std::vector<TableRow> table_rows(const ListedSource& source) {
  std::vector<TableRow> rows;
  rows.reserve(source.tracks.size());
  for (std::size_t i = 0; i < source.tracks.size(); ++i) {
    const ListedTrack& track = source.tracks[i];
    if (!track.pieces) {
      rows.push_back({i + 1, std::nullopt, track.name, std::string(track.start_text()), track.points,
                      track.kilometres()});
      continue;
    }
    for (std::size_t p = 0; p < track.pieces->size(); ++p) {
      const split::TrackPiece& piece = (*track.pieces)[p];
      const std::optional<platform::CivilTime> start =
          piece.start_time ? split::local_start(*piece.start_time) : std::nullopt;
      rows.push_back({i + 1, p + 1, track.name,
                      start ? split::date_and_time_text(*start) : std::string(), piece.points,
                      ListedTrack::kilometres_text(piece.length)});
    }
  }
  return rows;
}

}  // namespace

std::vector<std::string> track_lines(const ListedSource& source) {
  std::vector<std::string> lines;
  for (const TableRow& row : table_rows(source)) {
    const std::string position = std::to_string(row.position) + (row.piece ? "." + std::to_string(*row.piece) : "");
    lines.push_back(position + '\t' + one_field(std::string(row.name)) + '\t' + row.start + '\t' +
                    std::to_string(row.points) + '\t' + row.kilometres);
  }
  return lines;
}

std::string track_json(const ListedSource& source, const std::string& indent) {
  std::string json = "[";
  const std::vector<TableRow> rows = table_rows(source);
  for (const TableRow& row : rows) {
    json += std::string(json.size() == 1 ? "\n" : ",\n") + indent + "  {\"position\": " +
            std::to_string(row.position) +
            (row.piece ? ", \"piece\": " + std::to_string(*row.piece) : std::string()) +
            ", \"name\": " + json_string(std::string(row.name)) +
            ", \"start\": " + (row.start.empty() ? "null" : json_string(row.start)) +
            ", \"points\": " + std::to_string(row.points) + ", \"km\": " + row.kilometres + "}";
  }
  return json + (rows.empty() ? "]" : "\n" + indent + "]");
}
