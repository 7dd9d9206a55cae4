// What the list of a source's tracks keeps of the source's survey: what its rows show, and
// whether and how the source can be split. It is made beside the event loop, from a survey
// given up to it; 100,000 tracks keep about a third of what their survey holds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "split/split_source.h"
#include "split/track_outline.h"
#include "xml/reader.h"

struct ListedTrack {
  std::string name;  // the track's, or the one its file would get without one
  // When it starts, in the machine's time zone as dated names read it, in place:
  // "2024-05-03 06:12", or nothing.
  std::array<char, 16> start{};
  std::uint64_t points = 0;
  double length = 0;  // metres
  std::vector<split::TrackPoint> outline;
  // Where the survey cut the track in several track pieces, those.
  std::shared_ptr<const split::TrackPieces> pieces;

  std::string_view start_text() const;
  // The length in kilometres, to two decimals: "12.34".
  std::string kilometres() const { return kilometres_text(length); }
  static std::string kilometres_text(double metres);
};

struct ListedSource {
  split::ListedVersion version;
  std::optional<xml::ReadError> error;  // where the source breaks
  // The rows: every track, or a broken source's whole ones where a salvage keeps two or
  // more, or none.
  std::vector<ListedTrack> tracks;
};

ListedSource listed_source(split::SurveyedSource&& surveyed);
