// The names a run gives the entries it makes for itself in the destination, and how another
// run tells them. Each starts with the run's name, ".quillmere-" and 16 hex digits random to
// the run: no two runs share one, and no track's file can have one, for a track's file name
// never starts with a dot.
#pragma once

#include <string>
#include <string_view>

namespace split {

// A new run's name: ".quillmere-<16 random hex digits>".
std::string random_run_name();
// The run's file: its name, ".run".
std::string run_file_name(const std::string& run_name);
// The run's temporary file number `number`: its name, "-", `number`, ".part".
std::string temporary_file_name(const std::string& run_name, unsigned long number);
// The claim of the name `name`: ".quillmere-<hex>.claim", the hex a hash of the name as a
// share that ignores the case of ASCII letters sees it.
std::string claim_of(const std::string& name);

bool is_run_file(std::string_view name);
bool is_claim(std::string_view name);
// Whether `name` is a temporary file of the run whose run file is `run_file`.
bool is_temporary_of(std::string_view run_file, std::string_view name);

}  // namespace split
