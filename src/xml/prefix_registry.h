// The process-wide record of which prefix each namespace URI was last declared with, so
// that written files use their source's prefixes. It only grows or replaces bindings.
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

  // Binds `uri` to `prefix`, dropping any binding of either. Returns false and changes
  // nothing when the prefix has the form kept for generated prefixes (ns + digits).
  bool register_binding(std::string_view prefix, std::string_view uri);

  // The prefix bound to `uri`; "" is the default namespace.
  std::optional<std::string_view> prefix_of(std::string_view uri) const;

 private:
  std::map<std::string, std::string, std::less<>> prefix_by_uri_;
};

// Whether `prefix` is "ns" followed by one or more decimal digits of any script.
bool is_generated_prefix_form(std::string_view prefix);

// The registry that every run of this process shares.
PrefixRegistry& prefix_registry();

}  // namespace xml
