/*
 * Turns a source's survey into the rows of a list, gives the file name a row would get, and turns
 * chosen rows back into a split's choice. listed_source uses the survey up, moving its strings
 * out, and puts one row for each piece in the place of a cut track's own row. The other two
 * functions take positions in those rows and find the track by `track`, from 0, and the piece by
 * `piece`, from 1, or 0 for an uncut track.
 */
#include "app/listed_tracks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "split/file_names.h"
#include "split/name_pattern.h"
#include "split/track_times.h"

std::string_view ListedTrack::start_text() const {
  // A start of 16 characters fills the array and leaves no terminator, so the search is bounded by
  // the array's size.
  const auto* end = static_cast<const char*>(std::memchr(start.data(), '\0', start.size()));
  return {start.data(), end ? static_cast<std::size_t>(end - start.data()) : start.size()};
}

std::string ListedTrack::kilometres_text(double metres) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", metres / 1000);
  return text;
}

std::string ListedTrack::position_text() const {
  return std::to_string(track + 1) + (piece > 0 ? "." + std::to_string(piece) : "");
}

namespace {

// The start of a track or piece as a row shows it.
void set_start(ListedTrack& row, const std::optional<std::string>& start_time) {
  if (!start_time) return;
  if (const auto local = split::local_start(*start_time)) {
    // copy writes no terminator, so the array must hold only zeros before this.
    split::date_and_time_text(*local).copy(row.start.data(), row.start.size());
  }
}

}  // namespace

ListedSource listed_source(split::SurveyedSource&& surveyed) {
  // Braced values are evaluated left to right: listed_version is called before the error is moved
  // out of the survey.
  ListedSource source{split::listed_version(surveyed), std::move(surveyed.error), {}, {}, {}};
  source.type_names = std::move(surveyed.summary.type_names);
  std::vector<split::TrackSummary>& tracks = surveyed.summary.tracks;  // a broken source's whole ones first
  const std::size_t whole = source.version.tracks;
  // A broken source with 1 whole track gets 0 rows, with 2 it gets 2; a sound source with 1 track
  // gets its row.
  const std::size_t rows = !source.error || whole >= 2 ? whole : 0;
  source.tracks.reserve(rows);
  for (std::size_t i = 0; i < rows; ++i) {
    split::TrackSummary& track = tracks[i];
    ListedTrack& row = source.tracks.emplace_back();
    row.name = track.name ? std::move(*track.name) : split::unnamed_track_name(i + 1);
    set_start(row, track.start_time);
    row.points = track.points;
    row.length = track.length;
    row.outline = track.outline.take_points();
    row.track = static_cast<std::uint32_t>(i);
    if (track.type > 0) {
      // The first typed track sizes the vector, with 0 for the others; later calls change nothing.
      source.type_of_track.resize(rows);
      source.type_of_track[i] = track.type;
    }
    if (!track.pieces()) continue;
    // Each piece a row of its own, the track's name and outline with it.
    const ListedTrack whole_track = std::move(row);
    // `row` refers to the element removed here, so its content was moved out first and it must not
    // be used afterwards.
    source.tracks.pop_back();
    for (std::size_t p = 0; p < track.pieces()->size(); ++p) {
      const split::TrackPiece& piece = (*track.pieces())[p];
      ListedTrack& piece_row = source.tracks.emplace_back(whole_track);
      // Without this, a piece that has no start time would show the whole track's.
      piece_row.start = {};
      set_start(piece_row, piece.start_time);
      piece_row.points = piece.points;
      piece_row.length = piece.length;
      piece_row.piece = static_cast<std::uint32_t>(p + 1);
    }
  }
  return source;
}

std::string file_name(const ListedSource& source, std::size_t row, std::string_view pattern,
                      const std::string& source_stem) {
  const ListedTrack& listed = source.tracks[row];
  split::NameFields fields;
  fields.name = split::file_stem(listed.name);
  const std::string_view start = listed.start_text();
  // Here the date becomes "2024-05-03" and the time "0612".
  if (start.size() == 16) {  // "2024-05-03 06:12"
    fields.date = std::string(start.substr(0, 10));
    fields.time = std::string(start.substr(11, 2)) + std::string(start.substr(14, 2));
  }
  // The vector is empty where no track has a type, hence the size check; type 2 is type_names[1].
  if (listed.track < source.type_of_track.size() && source.type_of_track[listed.track] > 0) {
    fields.type = source.type_names[source.type_of_track[listed.track] - 1];
  }
  fields.position = listed.track + 1;
  if (listed.piece > 0) fields.piece = listed.piece;
  fields.source = source_stem;
  return split::stem_from_pattern(listed.piece > 0 ? split::piece_pattern(pattern) : std::string(pattern), fields) +
         ".gpx";
}

void choose_rows(const ListedSource& source, const std::vector<bool>& rows, split::SplitChoices& choices) {
  choices.chosen.assign(source.version.tracks, false);
  choices.chosen_pieces.clear();
  for (std::size_t row = 0; row < rows.size(); ++row) {
    const ListedTrack& listed = source.tracks[row];
    // One chosen piece is enough to choose its track, so an unchosen piece must not set this back
    // to false. Pieces flagged yes, no, yes give a chosen track with the list true, false, true.
    if (rows[row]) choices.chosen[listed.track] = true;
    if (listed.piece > 0) choices.chosen_pieces[listed.track].push_back(rows[row]);
  }
  // A track of which every piece is chosen needs no word on its pieces.
  for (auto it = choices.chosen_pieces.begin(); it != choices.chosen_pieces.end();) {
    const std::vector<bool>& pieces = it->second;
    // erase returns the next entry, as the erased iterator can no longer be advanced.
    it = std::find(pieces.begin(), pieces.end(), false) == pieces.end() ? choices.chosen_pieces.erase(it) : ++it;
  }
}
