/*
 * Turns the URI list of a drop into local paths. The list is cut into lines, and local_path takes
 * each candidate through the same order of tests: scheme, host, leading slash, and only then
 * decoding and the UTF-8 check. A line that fails a test is left out by itself, so a web link
 * among the files does not cost the others.
 */
#include "app/file_uris.h"

#include <optional>

#include "text/text.h"

namespace {

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes that `path` spells. A `%` without two hex digits after it stands for itself,
// as some drag sources (TkDND's among them) send paths unescaped.
std::string percent_decoded(std::string_view path) {
  std::string bytes;
  for (std::size_t i = 0; i < path.size(); ++i) {
    // Both digits must lie inside the path: "a%4" keeps its percent sign as it is.
    if (path[i] == '%' && i + 2 < path.size() && hex_digit(path[i + 1]) >= 0 && hex_digit(path[i + 2]) >= 0) {
      // "%EA" gives 14 * 16 + 10 = 234, one byte of what may be a longer character.
      bytes.push_back(static_cast<char>(hex_digit(path[i + 1]) * 16 + hex_digit(path[i + 2])));
      i += 2;
    } else {
      bytes.push_back(path[i]);
    }
  }
  return bytes;
}

bool is_utf8_without_nul(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const text::Character c = text::first_character(text.substr(at));
    if (c.code <= 0) return false;
    at += c.bytes.size();
  }
  return true;
}

// The local path that `uri` names: file:///path, file://localhost/path or file:/path.
std::optional<std::string> local_path(std::string_view uri) {
  const std::string_view scheme = "file:";
  if (!same_ignoring_case(uri.substr(0, scheme.size()), scheme)) return std::nullopt;
  std::string_view path = uri.substr(scheme.size());
  if (path.substr(0, 2) == "//") {
    const std::size_t host_end = path.find('/', 2);
    // Without a closing slash host_end is npos; substr then merely takes the rest, and the test
    // below refuses the URI.
    const std::string_view host = path.substr(2, host_end - 2);
    if (host_end == std::string_view::npos || !(host.empty() || same_ignoring_case(host, "localhost"))) {
      return std::nullopt;
    }
    // The slash that ends the host stays, as the path's first character: "//localhost/a" becomes
    // "/a".
    path.remove_prefix(host_end);
  }
  if (path.empty() || path.front() != '/') return std::nullopt;
  std::string decoded = percent_decoded(path);
  // Checked after decoding, since "%00" shows its NUL only then.
  if (!is_utf8_without_nul(decoded)) return std::nullopt;
  return decoded;
}

}  // namespace

std::vector<std::string> local_paths_of_uri_list(std::string_view uri_list) {
  std::vector<std::string> paths;
  while (!uri_list.empty()) {
    const std::size_t line_end = uri_list.find('\n');
    std::string_view line = uri_list.substr(0, line_end);
    // The line is taken off before it is judged, so skipping it below cannot loop forever.
    uri_list.remove_prefix(line_end == std::string_view::npos ? uri_list.size() : line_end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    if (std::optional<std::string> path = local_path(line)) paths.push_back(std::move(*path));
  }
  return paths;
}
