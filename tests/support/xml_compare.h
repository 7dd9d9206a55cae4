// Reading documents back into element trees, and comparing what a written file holds
// with the parts of its source that it must repeat.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "xml/element_tree.h"

xml::ElementTree parse_tree_text(const std::string& document);
xml::ElementTree parse_tree_file(const std::filesystem::path& path);

// Where a split finds its tracks (trk elements of the root's namespace below the root) and
// its metadata (the first such direct child of the root), found here the simple way.
struct SourceParts {
  std::vector<std::size_t> tracks;
  std::optional<std::size_t> metadata;
};
SourceParts find_source_parts(const xml::ElementTree& tree);

// The tree a written file must hold: the source's root (name and attributes, no text),
// then copies of the metadata and of the track, each with its trailing text.
xml::ElementTree expected_output(const xml::ElementTree& source, std::optional<std::size_t> metadata,
                                 std::size_t track);

// Same names, attributes, texts and nesting, element by element.
::testing::AssertionResult same_tree(const xml::ElementTree& expected, const xml::ElementTree& actual);
