// What the list of a source's tracks keeps of the source's survey: what its rows show, and
// whether and how the source can be split. It is made beside the event loop, from a survey
// given up to it; 100,000 tracks keep about a third of what their survey holds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "split/split_source.h"
#include "split/track_outline.h"
#include "xml/reader.h"

// A row of the list: a track, or one piece of a track cut in several, each a file.
struct ListedTrack {
  std::string name;  // the track's, or the one its file would get without one
  // When it starts, in the machine's time zone as dated names read it, in place:
  // "2024-05-03 06:12", or nothing.
  std::array<char, 16> start{};
  std::uint64_t points = 0;
  double length = 0;  // metres
  std::vector<split::TrackPoint> outline;  // of the whole track
  std::uint32_t track = 0;  // the track's position in the document, from 0
  std::uint32_t piece = 0;  // of a track cut in several pieces, which one, from 1; else 0

  std::string_view start_text() const;
  // The length in kilometres, to two decimals: "12.34".
  std::string kilometres() const { return kilometres_text(length); }
  static std::string kilometres_text(double metres);
  // The track's position from 1, and a piece's number after a full stop: "3", "3.2".
  std::string position_text() const;
};

struct ListedSource {
  split::ListedVersion version;
  std::optional<xml::ReadError> error;  // where the source breaks
  // The rows: every track's, or a broken source's whole ones' where a salvage keeps two or
  // more, or none.
  std::vector<ListedTrack> tracks;
  // The tracks' types, for names that show them: each different one once, and for each
  // track its place there, from 1 (0: none); none at all where no track has one.
  std::vector<std::string> type_names;
  std::vector<std::uint32_t> type_of_track;
};

ListedSource listed_source(split::SurveyedSource&& surveyed);

// The name `pattern` gives the file of row `row` of `source`, whose file's stem is
// `source_stem`, as a split names it but for the suffix that makes it unique in its folder.
std::string file_name(const ListedSource& source, std::size_t row, std::string_view pattern,
                      const std::string& source_stem);

// The rows chosen, `rows`, as a split's choice of tracks and of pieces of tracks.
void choose_rows(const ListedSource& source, const std::vector<bool>& rows, split::SplitChoices& choices);
