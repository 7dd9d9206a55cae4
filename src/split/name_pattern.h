// File names made from a pattern such as "{date} {time} {name}": each field stands for what
// a track tells of itself, and the text around the fields stays as written.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "split/source_survey.h"

namespace split {

// The usual names, and those that start with the date their track starts on.
inline constexpr const char* usual_name_pattern = "{name}";
inline constexpr const char* dated_name_pattern = "{date} {name}";

// What a pattern's fields stand for, of one track; a field without a value is empty.
struct NameFields {
  std::string name;                       // {name}: the usual stem
  std::optional<std::string> date, time;  // {date} {time}: local YYYY-MM-DD and HHMM of its first time
  std::optional<std::string> type;        // {type}: its type, as written
  std::size_t position = 1;               // {n}: in the document, from 1
  std::optional<std::size_t> piece;       // {piece}: where the track has several track pieces
  std::string source;                     // {source}: the source's stem
};

// The stem that `pattern` gives the track of `fields`. Each field is put in place of its
// "{...}"; a "{...}" that names no field, and a brace that opens or closes none, stay as
// written. The pattern's own text is made safe as any stem is (safe_characters), and the
// type is made a stem but for the cut (stem_characters); the name and the source's stem
// are stems already and stay as they are. A space of the pattern right after a space, with
// only empty fields between them, is dropped, and so are the pattern's spaces, "-", "_"
// and full stops at either end of the stem: a field's own text stays whole, so "{name}" and
// "{date} {name}" give the names they always gave. Nothing left gives
// unnamed_track_name(position). The stem is then cut (cut_stem) and kept from naming a
// device as file_stem keeps it.
std::string stem_from_pattern(std::string_view pattern, const NameFields& fields);

// The pattern that names the files of a track cut in several pieces: `pattern`, with the
// piece's number after it where it does not place it, so that the pieces are told apart by
// their numbers rather than by the suffixes that only make names unique.
std::string piece_pattern(std::string_view pattern);

// The first "{...}" of `pattern` that names no field, to refuse the pattern before a run;
// nothing where every one names a field.
std::optional<std::string> unknown_field(std::string_view pattern);

// Whether `pattern` needs what only a survey with details learns: the tracks' times or types.
bool pattern_needs_details(std::string_view pattern);

// The fields of the track at `index` of `summary`, whose name `stem_of` turns into a stem, of
// the source whose stem is `source`; its date, time and type only with `details` (which the
// survey must have learned), for reading a time costs a look at the time zone.
NameFields track_name_fields(const SourceSummary& summary, std::size_t index,
                             const std::function<std::string(std::string_view name)>& stem_of,
                             const std::string& source, bool details);

// Sets the date and time of `fields` from the dateTime `date_time`, the first time of what
// the file holds: its track's, or where a track is cut in track pieces, the track piece's
// own (whose number goes in `piece`). Neither where it is no time that can be read.
void set_first_time(NameFields& fields, std::string_view date_time);

}  // namespace split
