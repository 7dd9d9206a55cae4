// The property every split must have, whatever the source's bytes: either the source is
// reported unreadable and nothing is written, or every written file holds exactly the
// root, metadata and track of its source, and the fast way (as the split chooses, and in
// its smallest pieces) and the exact way write the very same bytes under the same names. Shared by the fuzzer and the regression tests.
#pragma once

#include <filesystem>
#include <string>

// Splits `source` into the empty folder `out` with a fresh prefix registry (and again into
// a folder beside it); returns what went wrong, or "" when the property holds.
std::string check_split_property(const std::filesystem::path& source, const std::filesystem::path& out);
