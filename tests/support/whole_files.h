// Files as tests make and read them: whole, as bytes.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& content);
// The names of the files in `folder`, sorted.
std::vector<std::string> files_in(const std::filesystem::path& folder);
