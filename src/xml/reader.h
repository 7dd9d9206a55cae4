// A streaming, namespace-aware XML reader on expat. It reports elements, character data and
// namespace declarations; comments, processing instructions and the document type
// declaration are not reported, so the text on both sides of them arrives as one run.
// It never reads anything but the document itself: no external entity, no external DTD.
#pragma once

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "xml/element_tree.h"

namespace xml {

class ReadHandler {
 public:
  virtual void start_element(NameView name, const std::vector<AttributeView>& attributes) = 0;
  virtual void end_element() = 0;
  // One piece of character data; consecutive pieces belong to the same run of text.
  virtual void text(std::string_view data) = 0;
  // A declaration, in document order; an undeclared default namespace comes as ("", "").
  virtual void namespace_declaration(std::string_view /*prefix*/, std::string_view /*uri*/) {}

 protected:
  ~ReadHandler() = default;
};

// A failure to read: the reader's message with line and column, or the platform's message
// when the file itself cannot be read.
class ReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the whole file into `handler`; throws ReadError, or whatever the handler throws.
void read_file(const std::filesystem::path& path, ReadHandler& handler);

// Reads a document held in memory, feeding it to the parser `chunk_size` bytes at a time.
void read_text(std::string_view document, ReadHandler& handler, std::size_t chunk_size = 1 << 20);

}  // namespace xml
