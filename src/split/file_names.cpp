#include "split/file_names.h"

#include <algorithm>
#include <array>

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

// Cuts `stem` to longest_stem bytes and trims what the cut leaves at its end.
void cut_and_trim(std::string& stem) {
  if (stem.size() <= longest_stem) return;
  cut_to_longest_stem(stem);
  trim_end(stem);
}

}  // namespace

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
    cut_and_trim(stem);
  }
  return stem;
}

std::string file_stem(std::string_view name) {
  std::string replaced(name);
  for (char& c : replaced) {
    if (is_refused_in_file_names(c)) c = '_';
  }
  // Full stops go after the white space, so white space inside them stays.
  std::string_view trimmed = text::trim_white_space(replaced);
  trimmed.remove_prefix(std::min(trimmed.find_first_not_of('.'), trimmed.size()));
  trimmed.remove_suffix(trimmed.size() - (trimmed.find_last_not_of('.') + 1));

  std::string stem;
  for (std::size_t at = 0; at < trimmed.size() && stem.size() <= longest_stem;) {
    const text::Character c = text::first_character(trimmed.substr(at));
    at += c.bytes.size();
    if (becomes_underscore(c.code)) {
      stem += '_';
    } else {
      stem += c.bytes;
    }
  }
  cut_and_trim(stem);
  if (stem.empty()) return "unnamed_track";
  return platform::file_names_can_name_devices ? avoid_device_name(std::move(stem)) : stem;
}

std::string dated_stem(std::string_view date, std::string_view stem) {
  std::string dated = std::string(date) + " " + std::string(stem);
  cut_and_trim(dated);
  return dated;
}

std::string name_part_for_stem(std::string_view name) {
  std::string part;
  std::size_t at = 0;
  auto next = [&] { return text::first_character(name.substr(at)); };

  // The white space at the start is trimmed whatever follows, and so are the full stops
  // right after it: one of them stands for all.
  while (at < name.size() && text::is_white_space(next().code)) at += next().bytes.size();
  if (at < name.size() && name[at] == '.') {
    part += '.';
    at = std::min(name.find_first_not_of('.', at), name.size());
  }

  // The characters that fill the stem, and the first that does not fit.
  std::size_t stem_bytes = 0;
  text::Character last{};
  while (at < name.size() && stem_bytes <= longest_stem) {
    last = next();
    at += last.bytes.size();
    part += last.bytes;
    stem_bytes += width_in_stem(last);
  }
  if (stem_bytes <= longest_stem) return part;

  // The last character kept does not fit: where the stem reaches it, the stem is cut
  // before it and nothing after it matters. It does not reach it only where the trimming
  // at the end removes that character and all that follows: full stops, then white space.
  // Of those only whether there are any of each matters, so one of each stands for all;
  // the first other character shows that the stem reaches that far.
  bool in_white_space = text::is_white_space(last.code);
  if (last.code != '.' && !in_white_space) return part;
  while (at < name.size()) {
    const text::Character c = next();
    at += c.bytes.size();
    if (c.code == '.' && !in_white_space) continue;
    if (text::is_white_space(c.code)) {
      if (!in_white_space) part += c.bytes;
      in_white_space = true;
      continue;
    }
    part += c.bytes;
    break;
  }
  return part;
}

}  // namespace split
