// A streaming, namespace-aware XML reader on expat. It reports elements, character data and
// namespace declarations; comments, processing instructions and the document type
// declaration are not reported, so the text on both sides of them arrives as one run.
// It never reads anything but the document itself: no external entity, no external DTD.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "platform/files.h"
#include "xml/element_tree.h"

struct XML_ParserStruct;  // expat's parser

namespace xml {

// Bytes [begin, end) of a source.
struct ByteRange {
  std::uint64_t begin;
  std::uint64_t end;
};

// Splits an expat name "uri\nlocal" (or "local" in no namespace).
NameView split_name(const char* name);

// The attributes of one start tag, read from the parser's own array only as they are
// visited, so that a handler that skips them pays nothing.
class Attributes {
 public:
  class iterator {
   public:
    explicit iterator(const char* const* pair) : pair_(pair) {}
    NameView name() const { return split_name(pair_[0]); }
    AttributeView operator*() const { return {name(), pair_[1]}; }
    iterator& operator++() {
      pair_ += 2;
      return *this;
    }
    // Only for comparing with end().
    bool operator!=(const iterator&) const { return *pair_ != nullptr; }

   private:
    const char* const* pair_;
  };

  explicit Attributes(const char* const* pairs) : pairs_(pairs) {}
  iterator begin() const { return iterator(pairs_); }
  iterator end() const { return iterator(nullptr); }

 private:
  const char* const* pairs_;
};

class ReadHandler {
 public:
  virtual void start_element(NameView name, Attributes attributes) = 0;
  virtual void end_element() = 0;
  // One piece of character data; consecutive pieces belong to the same run of text.
  virtual void text(std::string_view data) = 0;
  // Whether text() is wanted until the next tag; a handler that says no is spared the calls.
  virtual bool wants_text() const { return true; }
  // A declaration, in document order; an undeclared default namespace comes as ("", "").
  virtual void namespace_declaration(std::string_view /*prefix*/, std::string_view /*uri*/) {}
  // The document has a document type declaration; called before the root starts.
  virtual void document_type_declaration() {}

 protected:
  ~ReadHandler() = default;
  // Where the tag now reported to start_element() or end_element() lies in what is read.
  ByteRange current_tag() const;

 private:
  friend class Reading;
  XML_ParserStruct* parser_ = nullptr;  // set while a read reports to this handler
};

// Where in a document reading stopped, counted from 1; 0 where the failure is not the
// document's.
struct ReadPosition {
  std::uint64_t line = 0, column = 0;
};

// A failure to read: expat's message and where the document breaks, or the platform's
// message when the file itself cannot be read (no position).
class ReadError : public std::runtime_error {
 public:
  using Position = ReadPosition;

  // What the person is to be told beyond the reader's message, or in its place.
  enum class Cause {
    other,
    unknown_encoding,     // the document declares an encoding that cannot be read: encoding()
    not_utf8,             // the document declares none, and where reading stopped it is not UTF-8
    not_regular_file,     // the source is no regular file (a pipe, a device): no message
    still_being_written,  // the file changed while it was read: it is likely still being copied
  };
  // What broke in the document, in fewer and plainer kinds than the parser's own errors;
  // none where the failure is not the document's.
  enum class Break {
    none,
    ends_early,           // the file ends inside a tag, a character or an element
    tag_mismatch,         // an end tag that is not that of the open element
    unknown_prefix,       // a prefix that no declaration binds
    bad_character,        // a character or reference that XML does not allow there
    duplicate_attribute,  // the same attribute twice in a tag
    undefined_entity,     // a reference to an entity that is not defined
    after_end,            // more than space after the root element's end
    encoding,             // the declared encoding cannot be read
    malformed,            // anything else that is not XML
  };

  explicit ReadError(const std::string& message, Cause cause = Cause::other, std::string encoding = {},
                     Position position = {}, Break broken = Break::none)
      : std::runtime_error(message), cause_(cause), encoding_(std::move(encoding)), position_(position),
        break_(broken) {}
  // The same failure, told with another cause.
  ReadError with_cause(Cause cause) const { return ReadError(what(), cause, encoding_, position_, break_); }
  Cause cause() const { return cause_; }
  const std::string& encoding() const { return encoding_; }
  Position position() const { return position_; }
  Break what_broke() const { return break_; }

 private:
  Cause cause_;
  std::string encoding_;
  Position position_;
  Break break_;
};

// A document made of a file's bytes up to `end`, then the bytes `closing`: a whole file, or
// the start of a broken one up to a cut, closed by the end tags of what is open there.
struct DocumentBytes {
  std::uint64_t end = UINT64_MAX;
  std::string closing;
};

// Reads the document `bytes` of the file (by default the whole file) into `handler`; throws
// ReadError (also where the file is not open), or whatever the handler throws.
// `between_chunks`, when given, runs after each buffer of the file has been parsed, with the
// number of bytes read so far.
void read_file(const platform::SourceFile& file, ReadHandler& handler,
               const std::function<void(std::uint64_t bytes_read)>& between_chunks = nullptr,
               const DocumentBytes& bytes = {});
void read_file(const std::filesystem::path& path, ReadHandler& handler,
               const std::function<void(std::uint64_t bytes_read)>& between_chunks = nullptr);

// The bytes [begin, end) of an open file, fewer where it ends sooner; throws ReadError.
std::string read_bytes(const platform::SourceFile& file, std::uint64_t begin, std::uint64_t end);

// Reads as one document `before`, then the bytes of `range` of `file`, then `after`. Where
// the file ends inside the range, the document ends there.
void read_framed_range(std::string_view before, const platform::SourceFile& file, ByteRange range,
                       std::string_view after, ReadHandler& handler,
                       const std::function<void()>& between_chunks = nullptr);

// Reads a document held in memory, feeding it to the parser `chunk_size` bytes at a time.
void read_text(std::string_view document, ReadHandler& handler, std::size_t chunk_size = 1 << 20);

}  // namespace xml
