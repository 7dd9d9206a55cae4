#include "split/root_children.h"

#include <algorithm>
#include <cctype>

namespace split {
namespace {

// A construct longer than this (a comment of megabytes) ends the scan: the rest of the
// source is then one piece, and the scan's memory stays small.
constexpr std::size_t longest_construct = 1 << 20;
constexpr std::size_t npos = std::string_view::npos;

bool starts_with_at(std::string_view bytes, std::size_t at, std::string_view start) {
  return bytes.compare(at, start.size(), start) == 0;
}

// Whether an XML declaration names no encoding or UTF-8: only then is every "<" in the
// bytes a "<" of the document.
bool declares_utf8(std::string_view declaration) {
  const std::size_t name = declaration.find("encoding");
  if (name == npos) return true;
  const std::size_t open = declaration.find_first_of("\"'", name);
  if (open == npos) return false;
  const std::size_t close = declaration.find(declaration[open], open + 1);
  if (close == npos) return false;
  std::string value(declaration.substr(open + 1, close - open - 1));
  std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return std::tolower(c); });
  return value == "utf-8";
}

}  // namespace

bool RootChildScan::feed(std::string_view bytes) {
  if (ended_) return false;
  std::string_view data = bytes;
  if (!pending_.empty()) data = pending_.append(bytes);
  if (!prolog_seen_) {
    if (data.size() < 2) {
      pending_.assign(data);
      return true;
    }
    // UTF-16 holds zero bytes where ASCII is written; its "<" is not a byte of its own.
    if (data[0] == '\0' || data[1] == '\0' || starts_with_at(data, 0, "\xFE\xFF") || starts_with_at(data, 0, "\xFF\xFE")) {
      ended_ = true;
      utf8_ = false;
      return false;
    }
    prolog_seen_ = true;
  }
  std::size_t kept = data.size();
  for (std::size_t at = 0; (at = data.find('<', at)) != npos;) {
    const std::size_t next = take_markup(data, at);
    if (ended_) return false;
    if (next == npos) {
      kept = at;
      break;
    }
    at = next;
  }
  if (data.size() - kept > longest_construct) {
    ended_ = true;
    return false;
  }
  offset_ += kept;
  pending_ = std::string(data.substr(kept));
  return true;
}

std::size_t RootChildScan::take_markup(std::string_view bytes, std::size_t at) {
  if (bytes.size() - at < 2) return npos;
  switch (bytes[at + 1]) {
    case '/': {
      const std::size_t end = bytes.find('>', at + 2);
      if (end == npos) return npos;
      if (depth_ == 0 || --depth_ == 0) ended_ = true;  // the root's end: no child after it
      return end + 1;
    }
    case '?': {
      const std::size_t end = bytes.find("?>", at + 2);
      if (end == npos) return npos;
      if (root_name_.empty() && starts_with_at(bytes, at, "<?xml ") && !declares_utf8(bytes.substr(at, end - at))) {
        ended_ = true;
        utf8_ = false;
      }
      return end + 2;
    }
    case '!': {
      if (bytes.size() - at < 9) return npos;
      std::string_view end_mark;
      if (starts_with_at(bytes, at, "<!--")) {
        end_mark = "-->";
      } else if (starts_with_at(bytes, at, "<![CDATA[")) {
        end_mark = "]]>";
      } else {
        ended_ = true;  // a document type declaration, or no document
        return npos;
      }
      const std::size_t end = bytes.find(end_mark, at + 4);
      return end == npos ? npos : end + end_mark.size();
    }
    default:
      return take_start_tag(bytes, at);
  }
}

std::size_t RootChildScan::take_start_tag(std::string_view bytes, std::size_t at) {
  std::size_t end = at + 1;
  for (char quote = 0;; ++end) {  // to the first ">" outside quotes
    if (end == bytes.size()) return npos;
    const char byte = bytes[end];
    if (quote) {
      if (byte == quote) quote = 0;
    } else if (byte == '>') {
      break;
    } else if (byte == '"' || byte == '\'') {
      quote = byte;
    }
  }
  const bool empty = bytes[end - 1] == '/';
  if (depth_ <= 1) {
    const std::string_view name = bytes.substr(at + 1, bytes.find_first_of(" \t\r\n/>", at + 1) - at - 1);
    if (depth_ == 0) {
      if (!root_name_.empty()) {  // a second root: no document
        ended_ = true;
        return npos;
      }
      root_name_ = name;
      root_start_tag_end_ = offset_ + end + 1;
      ended_ = empty;
    } else {
      const std::size_t colon = name.find(':');
      child_found({offset_ + at, name, name.substr(colon == npos ? 0 : colon + 1) == "trk"});
    }
  }
  if (!empty) ++depth_;
  return end + 1;
}

}  // namespace split
