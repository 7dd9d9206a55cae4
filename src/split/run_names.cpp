/*
 * Builds the names of a run's own entries and recognizes them by their exact form. The run file
 * and the temporaries share the random name of their run, while a claim's name depends on the
 * claimed name alone, so that two runs after the same file meet at the same claim. The builders
 * and the tests share the constants below and must change together.
 */
#include "split/run_names.h"

#include <cstdint>
#include <cstdio>
#include <random>

namespace split {
namespace {

constexpr std::string_view run_name_start = ".quillmere-", run_file_end = ".run", temporary_end = ".part",
                           claim_end = ".claim";
constexpr std::size_t random_digits = 16;

bool starts_with(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }
bool ends_with(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Whether `name` is ".quillmere-", 16 hex digits and `end`: a name only this program gives.
bool is_run_name(std::string_view name, std::string_view end) {
  // The exact length is checked first, so the 16 characters taken below lie between the start and
  // the end. Only lowercase digits pass, as %016llx writes them.
  if (name.size() != run_name_start.size() + random_digits + end.size()) return false;
  if (!starts_with(name, run_name_start) || !ends_with(name, end)) return false;
  const std::string_view digits = name.substr(run_name_start.size(), random_digits);
  return digits.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

}  // namespace

std::string random_run_name() {
  std::random_device device;
  const unsigned long long random = (static_cast<unsigned long long>(device()) << 32) | device();
  // Enough for 11 characters of start, 16 digits and the closing null: 28.
  char text[32];
  std::snprintf(text, sizeof text, "%.*s%016llx", static_cast<int>(run_name_start.size()), run_name_start.data(), random);
  return text;
}

std::string run_file_name(const std::string& run_name) { return run_name + std::string(run_file_end); }

std::string temporary_file_name(const std::string& run_name, unsigned long number) {
  return run_name + "-" + std::to_string(number) + std::string(temporary_end);
}

std::string claim_of(const std::string& name) {
  std::uint64_t hash = 0xcbf29ce484222325;  // FNV-1a
  for (const char c : name) {
    // Only A to Z are folded, so "Ride.GPX" and "ride.gpx" get one claim, while bytes outside
    // ASCII are hashed as they are.
    const char folded = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    hash = (hash ^ static_cast<unsigned char>(folded)) * 0x100000001b3;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return std::string(run_name_start) + text + std::string(claim_end);
}

bool is_run_file(std::string_view name) { return is_run_name(name, run_file_end); }

bool is_claim(std::string_view name) { return is_run_name(name, claim_end); }

bool is_temporary_of(std::string_view run_file, std::string_view name) {
  // `run_file` must be a name that is_run_file accepts, as its last four characters are dropped
  // unseen.
  const std::string_view run_name = run_file.substr(0, run_file.size() - run_file_end.size());
  return starts_with(name, run_name) && name.substr(run_name.size(), 1) == "-" && ends_with(name, temporary_end);
}

}  // namespace split
