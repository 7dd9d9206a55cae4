#include "split/file_names.h"

#include <algorithm>

#include "text.h"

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

}  // namespace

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
  std::size_t fitting = 0;  // the bytes of the characters that fit in longest_stem
  for (std::size_t at = 0; at < trimmed.size() && stem.size() <= longest_stem;) {
    const text::Character c = text::first_character(trimmed.substr(at));
    at += c.bytes.size();
    if (becomes_underscore(c.code)) {
      stem += '_';
    } else {
      stem += c.bytes;
    }
    if (stem.size() <= longest_stem) fitting = stem.size();
  }
  if (stem.size() > longest_stem) {
    stem.resize(fitting);
    trim_end(stem);
  }
  return stem.empty() ? "unnamed_track" : stem;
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
