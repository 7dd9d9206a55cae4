// Choosing the prefixes of one written document from the namespaces its names use.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "xml/element_tree.h"

namespace xml {

class PrefixRegistry;

// The namespaces that a document's names use, in order of first use (each element, then
// its attributes), and the facts that forbid writing one of them unprefixed.
class NamespaceUsage {
 public:
  struct Use {
    std::string uri;
    bool by_attribute = false;
    bool operator==(const Use& other) const { return uri == other.uri && by_attribute == other.by_attribute; }
  };

  void add_element(std::string_view ns);
  void add_attribute(std::string_view ns);
  // Adds `other`'s uses after this one's.
  void append(const NamespaceUsage& other);

  const std::vector<Use>& uses() const { return uses_; }
  // Whether some element is in no namespace: the default namespace must then stay empty.
  bool has_element_in_no_namespace() const { return element_in_no_namespace_; }
  bool operator==(const NamespaceUsage& other) const {
    return uses_ == other.uses_ && element_in_no_namespace_ == other.element_in_no_namespace_;
  }

 private:
  Use& use(std::string_view ns);

  std::vector<Use> uses_;
  std::map<std::string, std::size_t, std::less<>> index_;  // of each URI in uses_
  std::size_t last_used_ = 0;  // most names in a row share one namespace
  bool element_in_no_namespace_ = false;
};

struct PrefixBinding {
  std::string uri;
  std::string prefix;
  bool operator==(const PrefixBinding& other) const { return uri == other.uri && prefix == other.prefix; }
};

// The namespaces of one document with their chosen prefixes, in order of first use.
class DocumentPrefixes {
 public:
  explicit DocumentPrefixes(std::vector<PrefixBinding> bindings = {});
  DocumentPrefixes(const DocumentPrefixes& other) : DocumentPrefixes(other.bindings_) {}
  DocumentPrefixes(DocumentPrefixes&&) = default;
  DocumentPrefixes& operator=(const DocumentPrefixes&) = delete;
  DocumentPrefixes& operator=(DocumentPrefixes&&) = default;

  // Chooses the prefix of `use`, the next namespace met in a document, as choose_prefixes
  // would if nothing after the name that uses it first changed the choice;
  // `element_in_no_namespace` tells whether one comes before.
  void add(const NamespaceUsage::Use& use, bool element_in_no_namespace, const PrefixRegistry& registry);
  bool has(std::string_view uri) const { return index_.count(uri) > 0; }
  const std::vector<PrefixBinding>& bindings() const { return bindings_; }

  // The prefix chosen for `uri`, which must be one of the document's namespaces.
  std::string_view prefix_of(std::string_view uri) const;
  // The bindings sorted by prefix: the order of the declarations on the root.
  const std::vector<const PrefixBinding*>& declarations() const { return declarations_; }

 private:
  std::vector<PrefixBinding> bindings_;
  void sort_declarations();

  std::vector<const PrefixBinding*> declarations_;
  std::map<std::string, std::size_t, std::less<>> index_;  // of each URI in bindings_
  mutable std::size_t last_hit_ = 0;  // most names in a row share one namespace
};

// The registry's prefix for each namespace, or "ns" + the count of namespaces chosen so far.
// The XML namespace keeps xml and is neither counted nor declared. The empty prefix is not
// used where an element in no namespace or an attribute would then change meaning.
DocumentPrefixes choose_prefixes(const NamespaceUsage& usage, const PrefixRegistry& registry);

}  // namespace xml
