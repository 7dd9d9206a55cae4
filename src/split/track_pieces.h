// How a split cuts a track into track pieces, each written to a file of its own, and where
// a survey finds that a track's pieces start as its points come.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace split {

enum class TrackPieceRule {
  whole_track,  // one piece per track
  segment,      // one piece per trkseg that holds a point
  day,          // a new piece at a point whose local date is not the piece's
  pause,        // a new piece at a point more than pause_minutes after the last timed one
};

struct TrackPieceChoice {
  TrackPieceRule rule = TrackPieceRule::whole_track;
  unsigned pause_minutes = 30;
  bool operator==(const TrackPieceChoice& other) const {
    return rule == other.rule && (rule != TrackPieceRule::pause || pause_minutes == other.pause_minutes);
  }
};

struct TrackPiece {
  std::uint64_t first_point = 0;  // its first trkpt, counted among the track's from 0
  std::uint64_t points = 0;
  double length = 0;  // of the line through its points of each trkseg, in metres
  // The text of the first time of its points that reads as a time: when the piece starts.
  std::optional<std::string> start_time;
};

// A track's pieces, where it has two or more.
using TrackPieces = std::vector<TrackPiece>;

// Follows one track's points in document order and finds its pieces.
class TrackPieceFinder {
 public:
  explicit TrackPieceFinder(TrackPieceChoice choice) : choice_(choice) {}

  void segment_started() { segment_started_ = true; }
  // At a point's start tag, with the distance from the last point of its trkseg that has a
  // place, where both have one.
  void point_started(std::optional<double> step);
  // A point inside the point being read: it goes with that point's piece.
  void inner_point() { ++inner_points_; }
  // At the end tag of the point started last, with the text of its time child, if any.
  void point_ended(const std::optional<std::string>& time);
  // The pieces found where there are two or more, else nothing.
  std::unique_ptr<const TrackPieces> pieces();

 private:
  bool starts_piece(const std::optional<std::string>& time);

  const TrackPieceChoice choice_;
  TrackPieces pieces_;
  std::uint64_t points_ = 0, inner_points_ = 0, open_point_ = 0;
  std::optional<double> open_step_;
  bool segment_started_ = false;
  std::optional<std::int64_t> last_seconds_;    // of the last point with a time
  std::optional<std::array<int, 3>> piece_day_;  // the local date of the piece's points so far
};

}  // namespace split
