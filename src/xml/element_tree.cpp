/*
 * Delimits a subtree by scanning forward while depths exceed the starting element's.
 */
#include "xml/element_tree.h"

namespace xml {

std::size_t ElementTree::subtree_end(std::size_t index) const {
  std::size_t end = index + 1;
  while (end < elements.size() && elements[end].depth > elements[index].depth) ++end;
  return end;
}

}  // namespace xml
