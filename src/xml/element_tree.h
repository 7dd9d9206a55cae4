// The namespace-aware element tree: names carry their namespace URI, never a prefix, and
// every element keeps the text before its first child and the text after its end tag.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace xml {

// The namespace of the predefined prefix xml.
inline constexpr std::string_view xml_namespace = "http://www.w3.org/XML/1998/namespace";

// A name as the reader reports it; `ns` is empty for a name in no namespace.
struct NameView {
  std::string_view ns;
  std::string_view local;
};

struct AttributeView {
  NameView name;
  std::string_view value;
};

struct QName {
  std::string ns;
  std::string local;

  NameView view() const { return {ns, local}; }
  bool operator==(const QName& other) const { return ns == other.ns && local == other.local; }
};

struct Attribute {
  QName name;
  std::string value;

  bool operator==(const Attribute& other) const { return name == other.name && value == other.value; }
};

struct Element {
  QName name;
  std::vector<Attribute> attributes;
  std::string leading_text;   // character data between the start tag and the first child
  std::string trailing_text;  // character data after the end tag up to the next tag
  std::size_t depth = 0;      // 0 for the first element of the tree
};

// Elements in document order with their depths: a flat form that is built, copied, walked
// and destroyed without recursion, whatever the nesting depth of the document.
struct ElementTree {
  std::vector<Element> elements;

  // One past the last descendant of elements[index].
  std::size_t subtree_end(std::size_t index) const;
};

}  // namespace xml
