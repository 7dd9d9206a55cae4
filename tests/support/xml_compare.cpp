/*
 * Turns parse events into a flat list of elements in document order, where depth carries the
 * nesting, and compares two such lists. A source is parsed first, find_source_parts then gives the
 * indexes of its tracks and metadata, and expected_output builds from them the tree that same_tree
 * holds against a parsed output file. Text is kept in two places: on the element whose start tag
 * it follows, or on the one whose end tag it follows.
 */
#include "xml_compare.h"

#include <sstream>
#include <vector>

#include "xml/reader.h"

namespace {

class TreeBuilder final : public xml::ReadHandler {
 public:
  void start_element(xml::NameView name, xml::Attributes attributes) override {
    // The number of elements still open is the depth of the new one, so the root gets 0.
    xml::Element element{{std::string(name.ns), std::string(name.local)}, {}, {}, {}, open_.size()};
    for (xml::AttributeView a : attributes) {
      element.attributes.push_back({{std::string(a.name.ns), std::string(a.name.local)}, std::string(a.value)});
    }
    tree.elements.push_back(std::move(element));
    open_.push_back(tree.elements.size() - 1);
    // Adding an element can move the others in memory, so the pointer is taken afresh here, and
    // open_ keeps indexes rather than pointers.
    text_target_ = &tree.elements.back().leading_text;
  }
  void end_element() override {
    // In <a>x<b>y</b>z</a>, x is the leading text of a, y the leading text of b, and z the
    // trailing text of b.
    text_target_ = &tree.elements[open_.back()].trailing_text;
    open_.pop_back();
    if (open_.empty()) text_target_ = nullptr;  // text after the root is not kept
  }
  void text(std::string_view data) override {
    if (text_target_) text_target_->append(data);
  }

  xml::ElementTree tree;

 private:
  std::vector<std::size_t> open_;
  std::string* text_target_ = nullptr;  // valid until the next element is added
};

// Copies an element and all below it so that its top lands at depth 1, directly under the root of
// `to`. For a track at depth 2, a child at depth 3 becomes 3 - 2 + 1 = 2.
void append_subtree(xml::ElementTree& to, const xml::ElementTree& from, std::size_t first) {
  const std::size_t base = from.elements[first].depth;
  const std::size_t end = from.subtree_end(first);
  for (std::size_t i = first; i < end; ++i) {
    to.elements.push_back(from.elements[i]);
    to.elements.back().depth = from.elements[i].depth - base + 1;
  }
}

std::string describe(const xml::Element& e, std::size_t index) {
  std::ostringstream out;
  out << "element " << index << " {" << e.name.ns << "}" << e.name.local << " at depth " << e.depth;
  return out.str();
}

}  // namespace

xml::ElementTree parse_tree_text(const std::string& document) {
  TreeBuilder builder;
  xml::read_text(document, builder);
  // A member is not moved implicitly on return; without std::move the whole tree would be copied.
  return std::move(builder.tree);
}

xml::ElementTree parse_tree_file(const std::filesystem::path& path) {
  TreeBuilder builder;
  xml::read_file(path, builder);
  return std::move(builder.tree);
}

SourceParts find_source_parts(const xml::ElementTree& tree) {
  SourceParts parts;
  const std::string& ns = tree.elements.at(0).name.ns;
  // Starts past the root, so the root itself is never taken for a track. Tracks count at any
  // depth, metadata only at depth 1.
  for (std::size_t i = 1; i < tree.elements.size(); ++i) {
    const xml::Element& e = tree.elements[i];
    if (e.name.ns != ns) continue;
    if (e.name.local == "trk") parts.tracks.push_back(i);
    if (e.name.local == "metadata" && e.depth == 1 && !parts.metadata) parts.metadata = i;
  }
  return parts;
}

xml::ElementTree expected_output(const xml::ElementTree& source, std::optional<std::size_t> metadata,
                                 std::size_t track) {
  xml::ElementTree expected;
  xml::Element root = source.elements.at(0);
  root.leading_text.clear();
  root.trailing_text.clear();
  expected.elements.push_back(std::move(root));
  if (metadata) append_subtree(expected, source, *metadata);
  append_subtree(expected, source, track);
  return expected;
}

::testing::AssertionResult same_tree(const xml::ElementTree& expected, const xml::ElementTree& actual) {
  // The common part is compared before the counts, so that a lost element is reported where the
  // trees first part and not just as two numbers. The count check then catches a tree that merely
  // stops early.
  for (std::size_t i = 0; i < expected.elements.size() && i < actual.elements.size(); ++i) {
    const xml::Element& e = expected.elements[i];
    const xml::Element& a = actual.elements[i];
    if (!(e.name == a.name) || e.depth != a.depth) {
      return ::testing::AssertionFailure() << "expected " << describe(e, i) << ", got " << describe(a, i);
    }
    if (!(e.attributes == a.attributes)) return ::testing::AssertionFailure() << "attributes differ at " << describe(e, i);
    if (e.leading_text != a.leading_text) {
      return ::testing::AssertionFailure() << "leading text differs at " << describe(e, i) << ": expected ["
                                           << e.leading_text << "], got [" << a.leading_text << "]";
    }
    if (e.trailing_text != a.trailing_text) {
      return ::testing::AssertionFailure() << "trailing text differs at " << describe(e, i) << ": expected ["
                                           << e.trailing_text << "], got [" << a.trailing_text << "]";
    }
  }
  if (expected.elements.size() != actual.elements.size()) {
    return ::testing::AssertionFailure() << "expected " << expected.elements.size() << " elements, got "
                                         << actual.elements.size();
  }
  return ::testing::AssertionSuccess();
}
