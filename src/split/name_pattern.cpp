/*
 * Turns a file name pattern and the fields of one track into a file stem. pattern_parts cuts a
 * pattern into text and references, and stem_from_pattern, unknown_field and pattern_needs_details
 * all read it that way, so they agree on what counts as a field. track_name_fields gathers the
 * values that stem_from_pattern puts in, and set_first_time may replace the times in them before
 * the stem is made. No state stays between calls.
 */
#include "split/name_pattern.h"

#include <array>
#include <cstdio>
#include <vector>

#include "platform/files.h"
#include "split/file_names.h"
#include "split/track_times.h"

namespace split {
namespace {

enum class Field { name, date, time, type, n, piece, source };

// The size must equal the number of entries: a spare slot would hold an empty name, which "{}"
// would then match.
constexpr std::array<std::pair<std::string_view, Field>, 7> fields_by_name{{{"name", Field::name},
                                                                           {"date", Field::date},
                                                                           {"time", Field::time},
                                                                           {"type", Field::type},
                                                                           {"n", Field::n},
                                                                           {"piece", Field::piece},
                                                                           {"source", Field::source}}};

std::optional<Field> field_named(std::string_view name) {
  for (const auto& [known, field] : fields_by_name) {
    if (known == name) return field;
  }
  return std::nullopt;
}

// A part of a pattern: its own text, or a "{...}" (`reference`), with the field it names.
struct PatternPart {
  // A view into the caller's pattern, which must outlive the parts.
  std::string_view text;
  bool reference = false;
  // Empty for plain text too, so an unknown field is told by `reference` being set without it.
  std::optional<Field> field;
};

// The pattern in parts: a "{" starts a reference where a "}" closes it before another "{".
std::vector<PatternPart> pattern_parts(std::string_view pattern) {
  std::vector<PatternPart> parts;
  std::size_t text_begin = 0;
  // In "{a{name}" the first "{" meets another "{" and is passed over; text_begin stays at 0, so
  // "{a" becomes text before the reference "{name}".
  for (std::size_t open = pattern.find('{'); open != std::string_view::npos; open = pattern.find('{', open + 1)) {
    const std::size_t close = pattern.find_first_of("{}", open + 1);
    if (close == std::string_view::npos || pattern[close] != '}') continue;
    if (open > text_begin) parts.push_back({pattern.substr(text_begin, open - text_begin), false, std::nullopt});
    const std::string_view reference = pattern.substr(open, close + 1 - open);
    parts.push_back({reference, true, field_named(reference.substr(1, reference.size() - 2))});
    text_begin = close + 1;
    // The search goes on after the closing brace.
    open = close;
  }
  if (text_begin < pattern.size()) parts.push_back({pattern.substr(text_begin), false, std::nullopt});
  return parts;
}

std::string value_of(Field field, const NameFields& fields) {
  auto or_empty = [](const std::optional<std::string>& value) { return value ? *value : std::string(); };
  switch (field) {
    case Field::name: return fields.name;
    case Field::date: return or_empty(fields.date);
    case Field::time: return or_empty(fields.time);
    case Field::type: return fields.type ? stem_characters(*fields.type) : std::string();
    case Field::n: return std::to_string(fields.position);
    case Field::piece: return fields.piece ? std::to_string(*fields.piece) : std::string();
    case Field::source: return fields.source;
  }
  return {};
}

bool dropped_at_ends(char c) { return c == ' ' || c == '-' || c == '_' || c == '.'; }

}  // namespace

std::string stem_from_pattern(std::string_view pattern, const NameFields& fields) {
  // The stem, and whether each of its bytes is the pattern's own text: only that is
  // squeezed and trimmed, for the name's stem stays as the usual names have it.
  std::string stem;
  std::vector<bool> own;
  auto add = [&](const std::string& text, bool pattern_text) {
    for (const char c : text) {
      // The space before may come from a field or the pattern: "{date} {time} {name}" without a
      // time meets its second space right after the first and drops it.
      if (pattern_text && c == ' ' && !stem.empty() && stem.back() == ' ') continue;
      stem += c;
      own.push_back(pattern_text);
    }
  };
  for (const PatternPart& part : pattern_parts(pattern)) {
    // A reference that names no field counts as the pattern's own text, braces included.
    if (part.field) add(value_of(*part.field, fields), false);
    else add(safe_characters(part.text), true);
  }
  // Trimming stops at the first byte of a field: "- {name}" with the name "-a-" gives "-a-".
  std::size_t begin = 0, end = stem.size();
  while (begin < end && own[begin] && dropped_at_ends(stem[begin])) ++begin;
  while (end > begin && own[end - 1] && dropped_at_ends(stem[end - 1])) --end;
  // From here on `own` no longer lines up with the stem.
  stem = stem.substr(begin, end - begin);
  if (stem.empty()) stem = unnamed_track_name(fields.position);
  // The cut can change what the stem spells, so device names are looked for after it.
  cut_stem(stem);
  return platform::file_names_can_name_devices ? avoid_device_name(std::move(stem)) : stem;
}

std::optional<std::string> unknown_field(std::string_view pattern) {
  for (const PatternPart& part : pattern_parts(pattern)) {
    if (part.reference && !part.field) return std::string(part.text);
  }
  return std::nullopt;
}

bool pattern_needs_details(std::string_view pattern) {
  for (const PatternPart& part : pattern_parts(pattern)) {
    // An empty optional equals no field, so text and unknown references don't count.
    if (part.field == Field::date || part.field == Field::time || part.field == Field::type) return true;
  }
  return false;
}

// `index` counts from 0 and must be below the number of tracks, which is not checked here.
NameFields track_name_fields(const SourceSummary& summary, std::size_t index,
                             const std::function<std::string(std::string_view name)>& stem_of,
                             const std::string& source, bool details) {
  const TrackSummary& track = summary.tracks[index];
  NameFields fields;
  fields.name = stem_of(track.name ? *track.name : unnamed_track_name(index + 1));
  fields.position = index + 1;
  fields.source = source;
  if (!details) return fields;
  if (track.start_time) set_first_time(fields, *track.start_time);
  fields.type = summary.type_of(track);
  return fields;
}

std::string piece_pattern(std::string_view pattern) {
  std::string numbered(pattern);
  // A "{piece}" found here is always a reference to pattern_parts too, as it has no brace inside;
  // "{name}" becomes "{name} ({piece})".
  if (numbered.find("{piece}") == std::string::npos) numbered += " ({piece})";
  return numbered;
}

void set_first_time(NameFields& fields, std::string_view date_time) {
  // Cleared first, so that a time that can't be read doesn't leave an earlier one standing.
  fields.date.reset();
  fields.time.reset();
  if (const std::optional<platform::CivilTime> start = local_start(date_time)) {
    fields.date = date_text(*start);
    char hour_and_minute[8];
    // Zeros keep the width at four digits: 9:05 gives "0905".
    std::snprintf(hour_and_minute, sizeof hour_and_minute, "%02d%02d", start->hour, start->minute);
    fields.time = hour_and_minute;
  }
}

}  // namespace split
