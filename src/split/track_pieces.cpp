/*
 * Cuts a track as its points come: a start tag gives the point its number and step, and the end
 * tag, once the time is known, decides whether the point opens a piece or joins the last one.
 * pieces() comes after the last point, as it hands the list over.
 */
#include "split/track_pieces.h"

#include "split/track_times.h"

namespace split {

void TrackPieceFinder::point_started(std::optional<double> step) {
  open_point_ = points_++;
  open_step_ = step;
}

bool TrackPieceFinder::starts_piece(const std::optional<std::string>& time) {
  switch (choice_.rule) {
    case TrackPieceRule::whole_track: return false;
    case TrackPieceRule::segment: return segment_started_;
    case TrackPieceRule::day: {
      const std::optional<platform::CivilTime> local = time ? local_start(*time) : std::nullopt;
      // A point without a readable time stays in the current piece and leaves piece_day_ as it
      // was.
      if (!local) return false;
      const std::array<int, 3> day{local->year, local->month, local->day};
      const bool other_day = piece_day_ && *piece_day_ != day;
      piece_day_ = day;
      return other_day;
    }
    case TrackPieceRule::pause: {
      const std::optional<std::int64_t> seconds = time ? seconds_since_epoch(*time) : std::nullopt;
      if (!seconds) return false;
      // With pause_minutes 30, a gap of 1800 seconds stays in the piece and 1801 starts another; a
      // step back in time does not.
      const bool after_pause =
          last_seconds_ && *seconds - *last_seconds_ > static_cast<std::int64_t>(choice_.pause_minutes) * 60;
      last_seconds_ = seconds;
      return after_pause;
    }
  }
  return false;
}

void TrackPieceFinder::point_ended(const std::optional<std::string>& time) {
  // The first point starts the first piece whatever it holds, and is still asked so that
  // the day or time it has counts for the points after it.
  const bool starts = starts_piece(time) || pieces_.empty();
  // Cleared only once a point has ended, so a trkseg without points starts no piece.
  segment_started_ = false;
  if (starts) pieces_.push_back({open_point_, 0, 0, std::nullopt});
  TrackPiece& piece = pieces_.back();
  // The step that leads into a new piece counts in neither piece's length.
  if (!starts && open_step_) piece.length += *open_step_;
  piece.points += 1 + inner_points_;
  inner_points_ = 0;
  if (!piece.start_time && time && local_start(*time)) piece.start_time = *time;
}

std::unique_ptr<const TrackPieces> TrackPieceFinder::pieces() {
  if (pieces_.size() < 2) return nullptr;
  return std::make_unique<const TrackPieces>(std::move(pieces_));
}

}  // namespace split
