#include "xml/element_tree.h"

namespace xml {

std::size_t ElementTree::subtree_end(std::size_t index) const {
  std::size_t end = index + 1;
  while (end < elements.size() && elements[end].depth > elements[index].depth) ++end;
  return end;
}

void ElementTree::append_subtree(const ElementTree& source, std::size_t first, std::size_t depth) {
  const std::size_t base = source.elements[first].depth;
  const std::size_t end = source.subtree_end(first);
  for (std::size_t i = first; i < end; ++i) {
    elements.push_back(source.elements[i]);
    elements.back().depth = elements.back().depth - base + depth;
  }
}

}  // namespace xml
