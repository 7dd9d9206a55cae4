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

}  // namespace split
