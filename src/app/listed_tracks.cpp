#include "app/listed_tracks.h"

#include <cstdio>
#include <cstring>

#include "split/file_names.h"
#include "split/track_times.h"

std::string_view ListedTrack::start_text() const {
  const auto* end = static_cast<const char*>(std::memchr(start.data(), '\0', start.size()));
  return {start.data(), end ? static_cast<std::size_t>(end - start.data()) : start.size()};
}

std::string ListedTrack::kilometres_text(double metres) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", metres / 1000);
  return text;
}

ListedSource listed_source(split::SurveyedSource&& surveyed) {
  ListedSource source{split::listed_version(surveyed), std::move(surveyed.error), {}};
  std::vector<split::TrackSummary>& tracks = surveyed.summary.tracks;  // a broken source's whole ones first
  const std::size_t whole = surveyed.salvage.tracks;
  const std::size_t rows = !source.error ? tracks.size() : whole >= 2 ? whole : 0;
  source.tracks.reserve(rows);
  for (std::size_t i = 0; i < rows; ++i) {
    split::TrackSummary& track = tracks[i];
    ListedTrack& row = source.tracks.emplace_back();
    row.name = track.name ? std::move(*track.name) : split::unnamed_track_name(i + 1);
    if (track.start_time) {
      if (const auto local = split::local_start(*track.start_time)) {
        split::date_and_time_text(*local).copy(row.start.data(), row.start.size());
      }
    }
    row.points = track.points;
    row.length = track.length;
    row.outline = track.outline.take_points();
    row.pieces = std::move(track.pieces);
  }
  return source;
}
