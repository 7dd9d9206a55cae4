#include "xml/prefix_registry.h"

#include "text.h"
#include "xml/element_tree.h"

namespace xml {

PrefixRegistry::PrefixRegistry()
    : prefix_by_uri_{
          {std::string(xml_namespace), "xml"},
          {"http://www.w3.org/1999/xhtml", "html"},
          {"http://www.w3.org/1999/02/22-rdf-syntax-ns#", "rdf"},
          {"http://schemas.xmlsoap.org/wsdl/", "wsdl"},
          {"http://www.w3.org/2001/XMLSchema", "xs"},
          {"http://www.w3.org/2001/XMLSchema-instance", "xsi"},
          {"http://purl.org/dc/elements/1.1/", "dc"},
      } {}

bool PrefixRegistry::register_binding(std::string_view prefix, std::string_view uri) {
  if (is_generated_prefix_form(prefix)) return false;
  for (auto it = prefix_by_uri_.begin(); it != prefix_by_uri_.end();) {
    it = (it->first == uri || it->second == prefix) ? prefix_by_uri_.erase(it) : std::next(it);
  }
  prefix_by_uri_.emplace(uri, prefix);
  return true;
}

std::optional<std::string_view> PrefixRegistry::prefix_of(std::string_view uri) const {
  auto it = prefix_by_uri_.find(uri);
  if (it == prefix_by_uri_.end()) return std::nullopt;
  return it->second;
}

bool is_generated_prefix_form(std::string_view prefix) {
  return prefix.substr(0, 2) == "ns" && text::is_decimal_digits(prefix.substr(2));
}

PrefixRegistry& prefix_registry() {
  static PrefixRegistry registry;
  return registry;
}

}  // namespace xml
