/*
 * Collects the namespaces a document's names use and gives each one a prefix. NamespaceUsage
 * gathers URIs in order of first use; choose_prefixes then passes them one by one to
 * DocumentPrefixes::add, whose generated prefixes depend on that order. Both classes pair a vector
 * with an index by URI and try the last position found before searching.
 */
#include "xml/namespace_prefixes.h"

#include <algorithm>

#include "xml/prefix_registry.h"

namespace xml {

NamespaceUsage::Use& NamespaceUsage::use(std::string_view ns) {
  if (last_used_ < uses_.size() && uses_[last_used_].uri == ns) return uses_[last_used_];
  auto found = index_.find(ns);
  if (found == index_.end()) {
    found = index_.emplace(ns, uses_.size()).first;
    // Growing uses_ may move its elements, so a reference returned earlier must not be kept across
    // this call.
    uses_.push_back({std::string(ns), false});
  }
  last_used_ = found->second;
  return uses_[last_used_];
}

void NamespaceUsage::add_element(std::string_view ns) {
  if (ns.empty()) {
    element_in_no_namespace_ = true;
    return;
  }
  use(ns);
}

void NamespaceUsage::add_attribute(std::string_view ns) {
  if (!ns.empty()) use(ns).by_attribute = true;
}

void NamespaceUsage::append(const NamespaceUsage& other) {
  for (const Use& u : other.uses_) use(u.uri).by_attribute |= u.by_attribute;
  element_in_no_namespace_ |= other.element_in_no_namespace_;
}

DocumentPrefixes::DocumentPrefixes(std::vector<PrefixBinding> bindings) : bindings_(std::move(bindings)) {
  for (std::size_t i = 0; i < bindings_.size(); ++i) index_.emplace(bindings_[i].uri, i);
  sort_declarations();
}

// The pointers refer into bindings_, whose growth can move the elements, so the list is rebuilt
// after each addition.
void DocumentPrefixes::sort_declarations() {
  declarations_.clear();
  for (const PrefixBinding& binding : bindings_) declarations_.push_back(&binding);
  std::sort(declarations_.begin(), declarations_.end(),
            [](const PrefixBinding* a, const PrefixBinding* b) { return a->prefix < b->prefix; });
}

void DocumentPrefixes::add(const NamespaceUsage::Use& use, bool element_in_no_namespace,
                           const PrefixRegistry& registry) {
  if (use.uri == xml_namespace || has(use.uri)) return;
  std::optional<std::string_view> known = registry.prefix_of(use.uri);
  const bool empty_would_change_meaning = use.by_attribute || element_in_no_namespace;
  // The registry refuses ns plus digits, so a generated prefix cannot equal a registered one. With
  // two bindings already present, the next generated prefix is ns2.
  std::string prefix = known && !(known->empty() && empty_would_change_meaning)
                           ? std::string(*known)
                           : "ns" + std::to_string(bindings_.size());
  index_.emplace(use.uri, bindings_.size());
  bindings_.push_back({use.uri, std::move(prefix)});
  sort_declarations();
}

std::string_view DocumentPrefixes::prefix_of(std::string_view uri) const {
  if (last_hit_ < bindings_.size() && bindings_[last_hit_].uri == uri) return bindings_[last_hit_].prefix;
  auto found = index_.find(uri);
  // An unknown URI gives the same empty result as the default namespace.
  if (found == index_.end()) return {};
  last_hit_ = found->second;
  return bindings_[last_hit_].prefix;
}

DocumentPrefixes choose_prefixes(const NamespaceUsage& usage, const PrefixRegistry& registry) {
  DocumentPrefixes chosen;
  for (const NamespaceUsage::Use& use : usage.uses()) chosen.add(use, usage.has_element_in_no_namespace(), registry);
  return chosen;
}

}  // namespace xml
