// The process-wide record of which prefix each namespace URI was last declared with, so
// that written files use their source's prefixes. It only grows or replaces bindings.
// It holds at most one prefix per URI and one URI per prefix, indexed both ways so that a
// source declaring many namespaces costs no more per declaration than one declaring few.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace xml {

class PrefixRegistry {
 public:
  // Starts with the standard prefixes of the XML, XHTML, RDF, WSDL, XML Schema, XML
  // Schema instance and Dublin Core namespaces.
  PrefixRegistry();
  // Starts with no binding: what one source's declarations alone make of the bindings.
  static PrefixRegistry empty() { return PrefixRegistry(Empty{}); }

  // Binds `uri` to `prefix`, dropping any binding of either. Returns false and changes
  // nothing when the prefix has the form kept for generated prefixes (ns + digits).
  bool register_binding(std::string_view prefix, std::string_view uri);

  // The prefix bound to `uri`; "" is the default namespace.
  std::optional<std::string_view> prefix_of(std::string_view uri) const;

 private:
  struct Empty {};
  explicit PrefixRegistry(Empty) {}

  // Each the inverse of the other.
  std::map<std::string, std::string, std::less<>> prefix_by_uri_;
  std::map<std::string, std::string, std::less<>> uri_by_prefix_;
};

// Whether `prefix` is "ns" followed by one or more decimal digits of any script.
bool is_generated_prefix_form(std::string_view prefix);

// The registry that every run of this process shares.
PrefixRegistry& prefix_registry();

}  // namespace xml
