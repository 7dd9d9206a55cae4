/*
 * Keeps a one-to-one record of namespace URIs and prefixes in two maps that must change together.
 * Registering a pair first removes whatever either side was bound to, then enters the pair in both
 * directions; lookups by URI read one map only.
 */
#include "xml/prefix_registry.h"

#include "text/text.h"
#include "xml/element_tree.h"

namespace xml {

PrefixRegistry::PrefixRegistry() {
  const std::pair<std::string_view, std::string_view> standard[] = {
      {"xml", xml_namespace},
      {"html", "http://www.w3.org/1999/xhtml"},
      {"rdf", "http://www.w3.org/1999/02/22-rdf-syntax-ns#"},
      {"wsdl", "http://schemas.xmlsoap.org/wsdl/"},
      {"xs", "http://www.w3.org/2001/XMLSchema"},
      {"xsi", "http://www.w3.org/2001/XMLSchema-instance"},
      {"dc", "http://purl.org/dc/elements/1.1/"},
  };
  for (const auto& [prefix, uri] : standard) register_binding(prefix, uri);
}

bool PrefixRegistry::register_binding(std::string_view prefix, std::string_view uri) {
  if (is_generated_prefix_form(prefix)) return false;
  // If a is bound to u1 and b to u2, binding a to u2 removes both old pairs.
  if (auto old = prefix_by_uri_.find(uri); old != prefix_by_uri_.end()) {
    uri_by_prefix_.erase(old->second);
    prefix_by_uri_.erase(old);
  }
  if (auto old = uri_by_prefix_.find(prefix); old != uri_by_prefix_.end()) {
    prefix_by_uri_.erase(old->second);
    uri_by_prefix_.erase(old);
  }
  prefix_by_uri_.emplace(uri, prefix);
  uri_by_prefix_.emplace(prefix, uri);
  return true;
}

std::optional<std::string_view> PrefixRegistry::prefix_of(std::string_view uri) const {
  auto it = prefix_by_uri_.find(uri);
  if (it == prefix_by_uri_.end()) return std::nullopt;
  return it->second;
}

bool is_generated_prefix_form(std::string_view prefix) {
  // The comparison comes first because substr(2) throws on a shorter prefix; plain "ns" fails the
  // digit test.
  return prefix.substr(0, 2) == "ns" && text::is_decimal_digits(prefix.substr(2));
}

PrefixRegistry& prefix_registry() {
  static PrefixRegistry registry;
  return registry;
}

}  // namespace xml
