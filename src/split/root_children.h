// Finds where the root element's children start from the bytes alone, without parsing, so
// that a source can be cut into pieces that are parsed side by side. What it finds is a
// guess: each piece's parse confirms it, and a piece that does not parse as whole children
// of the root sends the split back to reading the source from its start.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace split {

class RootChildScan {
 public:
  // Feeds the source's next bytes; false once nothing more can be found: the root has
  // ended, or the bytes are what no cut may be made in (a document type declaration, which
  // can change how later bytes read, or a form this scan does not know).
  bool feed(std::string_view bytes);

  // Where the root's start tag ends; 0 until it is found.
  std::uint64_t root_start_tag_end() const { return root_start_tag_end_; }
  // The root's name as its start tag writes it.
  const std::string& root_name() const { return root_name_; }
  // Whether the source is UTF-8, as far as its first bytes and declaration tell.
  bool utf8() const { return utf8_; }

  // A child of the root starts at `at` (its "<"), its name written `name`; `track` tells
  // whether its local name is trk.
  struct Child {
    std::uint64_t at;
    std::string_view name;
    bool track;
  };
  // Called for each child found, in order.
  virtual void child_found(const Child& child) = 0;

 protected:
  ~RootChildScan() = default;
  // Nothing more is to be found: feed() says so from now on.
  void end_scan() { ended_ = true; }

 private:
  // Handles the construct that starts with the "<" at `at` in `bytes`: the offset in
  // `bytes` just past it, or npos where `bytes` end first.
  std::size_t take_markup(std::string_view bytes, std::size_t at);
  std::size_t take_start_tag(std::string_view bytes, std::size_t at);

  std::string pending_;       // the start of a construct that the bytes fed so far cut off
  std::uint64_t offset_ = 0;  // of pending_'s first byte in the source
  std::uint64_t root_start_tag_end_ = 0;
  std::string root_name_;
  std::size_t depth_ = 0;
  bool ended_ = false;
  bool prolog_seen_ = false;
  bool utf8_ = true;
};

}  // namespace split
