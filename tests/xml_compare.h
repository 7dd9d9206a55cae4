// Reading documents back into element trees, and comparing what a written file holds
// with the parts of its source that it must repeat.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "xml/element_tree.h"

xml::ElementTree parse_tree_text(const std::string& document);
xml::ElementTree parse_tree_file(const std::filesystem::path& path);

// The tree a written file must hold: the source's root (name and attributes, no text),
// then copies of the metadata and of the track, each with its trailing text.
xml::ElementTree expected_output(const xml::ElementTree& source, std::optional<std::size_t> metadata,
                                 std::size_t track);

// Same names, attributes, texts and nesting, element by element.
::testing::AssertionResult same_tree(const xml::ElementTree& expected, const xml::ElementTree& actual);
