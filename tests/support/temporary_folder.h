#pragma once

#include <filesystem>
#include <string>

// A new empty folder in the system's temporary folder, its name `prefix` and random hex
// digits; throws when none can be made.
std::filesystem::path new_temporary_folder(const std::string& prefix);
