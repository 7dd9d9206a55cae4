/*
 * Writes the start of a track's file from the surveyed head and leaves the root element open for
 * the caller to continue.
 */
#include "split/file_head.h"

namespace split {

void write_file_head(xml::XmlWriter& writer, const SourceSummary& source, const std::function<void()>& declare) {
  const xml::Element& root = source.head.elements.at(0);
  writer.declaration();
  writer.start_element(root.name.view());
  declare();
  for (const xml::Attribute& a : root.attributes) writer.attribute(a.name.view(), a.value);
  if (source.has_metadata) xml::write_subtree(writer, source.head, 1);
}

}  // namespace split
