#include "QuillmereApp.h"

#include "text.h"

std::string QuillmereApp::sanitize_filename(std::string_view name) {
  std::string replaced(name);
  for (char& c : replaced) {
    switch (c) {
      case '\\': case '/': case '*': case '?': case ':': case '"': case '<': case '>': case '|': c = '_'; break;
      default: break;
    }
  }
  // Full stops go after the white space, so white space inside them stays.
  std::string_view stem = text::trim_white_space(replaced);
  stem.remove_prefix(std::min(stem.find_first_not_of('.'), stem.size()));
  stem.remove_suffix(stem.size() - (stem.find_last_not_of('.') + 1));
  return stem.empty() ? "unnamed_track" : std::string(stem);
}
