#include "split/file_names.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/files.h"
#include "text/text.h"

namespace split {
namespace {

// The characters that Windows refuses in file names, the folder separators among them.
bool is_refused_in_file_names(char c) {
  switch (c) {
    case '\\': case '/': case '*': case '?': case ':': case '"': case '<': case '>': case '|': return true;
    default: return false;
  }
}

bool becomes_underscore(std::int32_t code) { return text::is_control(code) || text::is_bidi_control(code); }

// How many bytes `c` takes in a stem.
std::size_t width_in_stem(text::Character c) { return becomes_underscore(c.code) ? 1 : c.bytes.size(); }

// `name` without what shows as nothing, the bidirectional controls aside, and with at most
// longest_mark_run combining marks in a row: rule 0 of file_stem but for the normalization.
// Taken character by character, so that it can be taken again of any prefix and go on.
std::string shown_characters(std::string_view name) {
  std::string shown;
  std::size_t marks = 0;  // the combining marks in a row at the end of `shown`
  for (std::size_t at = 0; at < name.size();) {
    const text::Character c = text::first_character(name.substr(at));
    at += c.bytes.size();
    if (c.code >= 0 && c.code < 0x80) {  // no ASCII character is ignorable or a mark
      marks = 0;
      shown += c.bytes;
      continue;
    }
    if (text::is_default_ignorable(c.code) && !text::is_bidi_control(c.code)) continue;
    const text::Decomposition decomposition = text::decomposition_of(c.code);
    if (decomposition.leading_non_starters == decomposition.size) {
      if (marks + decomposition.size > longest_mark_run) continue;
      marks += decomposition.size;
    } else {
      marks = decomposition.trailing_non_starters;
    }
    shown += c.bytes;
  }
  return shown;
}

// The end of the stretch of `text` that starts at `begin`: its first character and what
// normalization joins to it, the combining marks after it and the starters it composes
// with (Hangul jamo, some vowel signs). Normalization takes each stretch on its own, and
// what follows a stretch that has ended never changes it.
std::size_t stretch_end(std::string_view text, std::size_t begin) {
  text::Character c = text::first_character(text.substr(begin));
  std::size_t end = begin + c.bytes.size();
  // A starter composes only with a starter right before it, and none below U+0300 does.
  bool ends_in_starter = text::decomposition_of(c.code).trailing_non_starters == 0;
  while (end < text.size()) {
    c = text::first_character(text.substr(end));
    if (c.code < 0) break;
    const text::Decomposition decomposition = text::decomposition_of(c.code);
    if (decomposition.leading_non_starters == 0 &&
        !(ends_in_starter && c.code >= 0x300 && text::composes(text.substr(begin, end - begin), c.bytes))) {
      break;
    }
    end += c.bytes.size();
    ends_in_starter = decomposition.trailing_non_starters == 0 && decomposition.leading_non_starters == 0;
  }
  return end;
}

// How many bytes `stretch` takes in a stem, normalized.
std::size_t width_in_stem(std::string_view stretch) {
  const text::Character first = text::first_character(stretch);
  if (first.bytes.size() == stretch.size() && text::decomposition_of(first.code).is_itself) return width_in_stem(first);
  const std::string normalized = text::nfc(stretch);
  std::size_t width = 0;
  for (std::size_t at = 0; at < normalized.size();) {
    const text::Character c = text::first_character(std::string_view(normalized).substr(at));
    at += c.bytes.size();
    width += width_in_stem(c);
  }
  return width;
}

// Drops the white space and full stops at the end of `stem`.
void trim_end(std::string& stem) {
  std::size_t end = 0;
  for (std::size_t at = 0; at < stem.size();) {
    const text::Character c = text::first_character(std::string_view(stem).substr(at));
    at += c.bytes.size();
    if (c.code != '.' && !text::is_white_space(c.code)) end = at;
  }
  stem.resize(end);
}

// Whether `text` starts with the ASCII letters `lower_case`, in any case.
bool starts_with_letters(std::string_view text, std::string_view lower_case) {
  if (text.size() < lower_case.size()) return false;
  for (std::size_t i = 0; i < lower_case.size(); ++i) {
    if ((text[i] | 0x20) != lower_case[i]) return false;
  }
  return true;
}

bool names_device(std::string_view part) {
  for (std::string_view name : {"con", "prn", "aux", "nul"}) {
    if (part.size() == 3 && starts_with_letters(part, name)) return true;
  }
  for (std::string_view name : {"com", "lpt"}) {
    if (!starts_with_letters(part, name)) continue;
    const std::string_view number = part.substr(3);
    if (number.size() == 1 && number[0] >= '0' && number[0] <= '9') return true;
    if (number == "\u00B9" || number == "\u00B2" || number == "\u00B3") return true;
  }
  return false;
}

}  // namespace

void cut_stem(std::string& stem) {
  if (stem.size() <= longest_stem) return;
  cut_to_longest_stem(stem);
  trim_end(stem);
}

void cut_to_longest_stem(std::string& stem) {
  if (stem.size() <= longest_stem) return;
  std::size_t cut = longest_stem;
  while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
  stem.resize(cut);
}

std::string avoid_device_name(std::string stem) {
  std::size_t part_end = std::min(stem.find('.'), stem.size());
  std::size_t name_end = part_end;
  while (name_end > 0 && stem[name_end - 1] == ' ') --name_end;
  if (names_device(std::string_view(stem).substr(0, name_end))) {
    stem.insert(part_end, "_");
    cut_stem(stem);
  }
  return stem;
}

std::string unnamed_track_name(std::size_t position) { return "track_" + std::to_string(position); }

namespace {

// `shown`, with rule 0 of file_stem taken, with rules 1 and 3; up to the first character
// past `most_bytes`, for what is cut there does not matter.
std::string with_underscores(std::string_view shown, std::size_t most_bytes) {
  std::string safe;
  for (std::size_t at = 0; at < shown.size() && safe.size() <= most_bytes;) {
    const text::Character c = text::first_character(shown.substr(at));
    at += c.bytes.size();
    if (becomes_underscore(c.code) || (c.bytes.size() == 1 && is_refused_in_file_names(c.bytes[0]))) {
      safe += '_';
    } else {
      safe += c.bytes;
    }
  }
  return safe;
}

}  // namespace

std::string stem_characters(std::string_view name, std::size_t most_bytes) {
  const std::string shown = text::nfc(shown_characters(name));
  // Full stops go after the white space, so white space inside them stays.
  std::string_view trimmed = text::trim_white_space(shown);
  trimmed.remove_prefix(std::min(trimmed.find_first_not_of('.'), trimmed.size()));
  trimmed.remove_suffix(trimmed.size() - (trimmed.find_last_not_of('.') + 1));
  return with_underscores(trimmed, most_bytes);
}

std::string file_stem(std::string_view name) {
  std::string stem = stem_characters(name, longest_stem);
  cut_stem(stem);
  if (stem.empty()) return "unnamed_track";
  return platform::file_names_can_name_devices ? avoid_device_name(std::move(stem)) : stem;
}

std::string safe_characters(std::string_view text) {
  return with_underscores(text::nfc(shown_characters(text)), std::string_view::npos);
}

std::string name_part_for_stem(std::string_view whole_name) {
  const std::string name = shown_characters(whole_name);
  std::string part;
  std::size_t at = 0;
  auto next = [&] { return text::first_character(std::string_view(name).substr(at)); };

  // The white space at the start is trimmed whatever follows, and so are the full stops
  // right after it: one of them stands for all.
  while (at < name.size() && text::is_white_space(next().code)) at += next().bytes.size();
  if (at < name.size() && name[at] == '.') {
    part += '.';
    at = std::min(name.find_first_not_of('.', at), name.size());
  }

  // The stretches that fill the stem, and the first that does not fit.
  std::size_t stem_bytes = 0;
  std::string_view last;
  while (at < name.size() && stem_bytes <= longest_stem) {
    const std::size_t end = stretch_end(name, at);
    last = std::string_view(name).substr(at, end - at);
    at = end;
    part += last;
    stem_bytes += width_in_stem(last);
  }
  if (stem_bytes <= longest_stem) return part;

  // The last stretch kept does not fit: where the stem reaches it, the stem is cut before
  // it or inside it, and nothing after it matters but that it has ended: the first
  // character after it stands for the rest, and takes what a later piece adds in its
  // place. The stem does not reach it only where the trimming at the end removes it and
  // all that follows: full stops, then white space. Of those only whether there are any of
  // each matters, so one of each after the stretch stands for all (and keeps the marks a
  // later piece starts with from joining the stretch); the first other character shows
  // that the stem reaches that far.
  const text::Character first = text::first_character(last);
  const bool alone = first.bytes.size() == last.size();
  bool in_white_space = alone && text::is_white_space(first.code);
  if (!alone || (first.code != '.' && !in_white_space)) {
    if (at < name.size()) part += next().bytes;
    return part;
  }
  bool stop_kept = false, space_kept = false;
  while (at < name.size()) {
    const text::Character c = next();
    at += c.bytes.size();
    if (c.code == '.' && !in_white_space) {
      if (!std::exchange(stop_kept, true)) part += c.bytes;
      continue;
    }
    if (text::is_white_space(c.code)) {
      in_white_space = true;
      if (!std::exchange(space_kept, true)) part += c.bytes;
      continue;
    }
    part += c.bytes;
    break;
  }
  return part;
}

}  // namespace split
