/*
 * Checks how namespace URIs get their prefixes, in two stages. A registry holds the prefixes
 * learned so far, at most one for a URI and one URI for a prefix. choose_prefixes then combines it
 * with the recorded uses of a document, making up "ns" and a number where the registry has no
 * answer or its answer cannot be used. Each test builds its own registry, so no binding carries
 * over from one to another.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "xml/namespace_prefixes.h"
#include "xml/prefix_registry.h"

namespace {

// A fresh registry knows xsi but not this one, so the two together cover both a known and a
// generated prefix.
constexpr const char* gpx = "http://www.topografix.com/GPX/1/1";
constexpr const char* xsi = "http://www.w3.org/2001/XMLSchema-instance";

// Each chosen binding as "prefix=uri", in order of first use.
std::vector<std::string> chosen(const xml::NamespaceUsage& usage, const xml::PrefixRegistry& registry) {
  xml::DocumentPrefixes prefixes = xml::choose_prefixes(usage, registry);
  std::vector<std::string> out;
  for (const xml::PrefixBinding* b : prefixes.declarations()) out.push_back(b->prefix + "=" + b->uri);
  return out;
}

}  // namespace

TEST(PrefixRegistry, StartsWithTheStandardPrefixes) {
  xml::PrefixRegistry registry;
  EXPECT_EQ(registry.prefix_of(xsi), "xsi");
  EXPECT_EQ(registry.prefix_of("http://purl.org/dc/elements/1.1/"), "dc");
  EXPECT_EQ(registry.prefix_of(std::string(xml::xml_namespace)), "xml");
  EXPECT_EQ(registry.prefix_of(gpx), std::nullopt);
}

TEST(PrefixRegistry, LaterDeclarationsReplaceEarlierOnesOfTheSameUriOrPrefix) {
  xml::PrefixRegistry registry;
  EXPECT_TRUE(registry.register_binding("a", "urn:1"));
  EXPECT_TRUE(registry.register_binding("b", "urn:1"));
  EXPECT_EQ(registry.prefix_of("urn:1"), "b");
  // Takes "b" away from urn:1. Its older prefix "a" was dropped when "b" replaced it and does not
  // come back, so urn:1 is left with none.
  EXPECT_TRUE(registry.register_binding("b", "urn:2"));
  EXPECT_EQ(registry.prefix_of("urn:1"), std::nullopt);
  EXPECT_EQ(registry.prefix_of("urn:2"), "b");
  EXPECT_TRUE(registry.register_binding("", ""));  // an undeclared default namespace
  EXPECT_EQ(registry.prefix_of(""), "");
}

// Many registrations over a few prefixes and URIs, so that each replaces bindings of both
// kinds, checked against the rule written out plainly: a new binding removes every binding
// of its URI or its prefix.
TEST(PrefixRegistry, KeepsOnlyTheLatestBindingOfEachUriAndPrefix) {
  const std::string prefixes[] = {"", "a", "b", "c"};
  const std::string uris[] = {"", "urn:1", "urn:2", "urn:3", "urn:4"};
  xml::PrefixRegistry registry;
  std::vector<std::pair<std::string, std::string>> expected;  // prefix, URI
  // A fixed seed and plain remainders give the same sequence on each run, so a reported step can
  // be reproduced.
  std::mt19937 generator(11);
  for (int step = 0; step < 500; ++step) {
    const std::string& prefix = prefixes[generator() % std::size(prefixes)];
    const std::string& uri = uris[generator() % std::size(uris)];
    ASSERT_TRUE(registry.register_binding(prefix, uri));
    // One registration can remove two bindings: with a=urn:1 and b=urn:2 held, binding a to urn:2
    // drops both and leaves urn:1 without a prefix.
    expected.erase(std::remove_if(expected.begin(), expected.end(),
                                  [&](const auto& b) { return b.first == prefix || b.second == uri; }),
                   expected.end());
    expected.emplace_back(prefix, uri);
    // All URIs are looked up, not just the one bound, so that a stale binding or one lost by
    // mistake shows at the step that caused it.
    for (const std::string& u : uris) {
      auto bound = std::find_if(expected.begin(), expected.end(), [&](const auto& b) { return b.second == u; });
      EXPECT_EQ(registry.prefix_of(u), bound == expected.end() ? std::nullopt : std::optional<std::string>(bound->first))
          << "after binding '" << prefix << "' to '" << uri << "' in step " << step << ", URI '" << u << "'";
    }
  }
}

TEST(PrefixRegistry, RefusesTheFormOfGeneratedPrefixes) {
  xml::PrefixRegistry registry;
  // The last two end in an Arabic-Indic three and a fullwidth one: digits outside ASCII count as
  // digits here too.
  for (const char* reserved : {"ns0", "ns42", "ns\u0663", "ns\uFF11"}) {
    EXPECT_FALSE(registry.register_binding(reserved, "urn:r")) << reserved;
  }
  EXPECT_EQ(registry.prefix_of("urn:r"), std::nullopt);
  // Near misses: no digits, capitals, a letter after the digit, a letter in place of it, and a
  // character before "ns".
  for (const char* ordinary : {"ns", "NS1", "ns1x", "nsa", "xns1"}) {
    EXPECT_TRUE(registry.register_binding(ordinary, "urn:o")) << ordinary;
  }
}

TEST(ChoosePrefixes, GeneratesNsAndACountWhereTheRegistryKnowsNothing) {
  xml::PrefixRegistry registry;
  xml::NamespaceUsage usage;
  usage.add_element(gpx);
  usage.add_attribute(std::string(xml::xml_namespace));  // neither counted nor declared
  usage.add_attribute(xsi);
  usage.add_element("urn:ext");
  // The number is the namespace's place among the uses, not a count of generated prefixes: xsi
  // takes place 1, so urn:ext gets ns2. The list itself runs in order of prefix, which puts xsi
  // last.
  EXPECT_EQ(chosen(usage, registry),
            (std::vector<std::string>{"ns0=" + std::string(gpx), "ns2=urn:ext", "xsi=" + std::string(xsi)}));
}

TEST(ChoosePrefixes, UsesLearnedPrefixesAndTheDefaultNamespace) {
  xml::PrefixRegistry registry;
  registry.register_binding("", gpx);
  registry.register_binding("gpxtpx", "urn:ext");
  xml::NamespaceUsage usage;
  usage.add_element(gpx);
  usage.add_attribute(xsi);
  usage.add_element("urn:unknown");
  usage.add_element("urn:ext");
  EXPECT_EQ(chosen(usage, registry), (std::vector<std::string>{"=" + std::string(gpx), "gpxtpx=urn:ext",
                                                               "ns2=urn:unknown", "xsi=" + std::string(xsi)}));
}

TEST(ChoosePrefixes, KeepsTheDefaultNamespaceEmptyWhereUnprefixedNamesWouldChangeMeaning) {
  xml::PrefixRegistry registry;
  registry.register_binding("", gpx);
  xml::NamespaceUsage with_plain_element;
  with_plain_element.add_element(gpx);
  with_plain_element.add_element("");
  // An element in no namespace can only be written without a prefix, and a default namespace would
  // capture it. GPX therefore loses its registered empty prefix.
  EXPECT_EQ(chosen(with_plain_element, registry), (std::vector<std::string>{"ns0=" + std::string(gpx)}));
  xml::NamespaceUsage with_attribute;
  with_attribute.add_element("urn:other");
  with_attribute.add_attribute(gpx);
  // An attribute without a prefix is in no namespace, whatever the default is, so GPX needs a real
  // prefix here.
  EXPECT_EQ(chosen(with_attribute, registry),
            (std::vector<std::string>{"ns0=urn:other", "ns1=" + std::string(gpx)}));
}

TEST(ChoosePrefixes, NamesEachOfManyNamespacesInOrderOfFirstUse) {
  // Names return to earlier namespaces, in elements and in attributes, and a track's uses
  // are joined to its source head's, checked against the rule written out plainly.
  xml::NamespaceUsage head, track;
  std::vector<std::string> expected_order;
  std::set<std::string> by_attribute;
  auto expect_use = [&](const std::string& uri) {
    if (std::find(expected_order.begin(), expected_order.end(), uri) == expected_order.end()) {
      expected_order.push_back(uri);
    }
  };
  for (int i = 0; i < 300; ++i) {
    // Elements run through urn:0 to urn:99 three times, attributes through urn:0 to urn:149 twice
    // in steps of 7. The order starts 0, 1, 7, 2, 14, and urn:1, first an element's, becomes an
    // attribute's only at i = 43.
    const std::string element = "urn:" + std::to_string(i % 100), attribute = "urn:" + std::to_string(i * 7 % 150);
    head.add_element(element);
    head.add_attribute(attribute);
    expect_use(element);
    expect_use(attribute);
    by_attribute.insert(attribute);
  }
  // Counting down makes the new URIs arrive as 299 to 150, at places 150 to 299; the rest must
  // keep the places the head gave them.
  for (int i = 299; i >= 0; --i) track.add_element("urn:" + std::to_string(i));
  for (int i = 299; i >= 0; --i) expect_use("urn:" + std::to_string(i));
  head.append(track);

  // Stops the test on a mismatch, since the loop below indexes both lists by the same i.
  ASSERT_EQ(head.uses().size(), expected_order.size());
  const xml::DocumentPrefixes prefixes = xml::choose_prefixes(head, xml::PrefixRegistry());
  for (std::size_t i = 0; i < expected_order.size(); ++i) {
    const std::string& uri = expected_order[i];
    EXPECT_EQ(head.uses()[i].uri, uri);
    EXPECT_EQ(head.uses()[i].by_attribute, by_attribute.count(uri) == 1) << uri;
    EXPECT_EQ(prefixes.prefix_of(uri), "ns" + std::to_string(i)) << uri;
  }
}
