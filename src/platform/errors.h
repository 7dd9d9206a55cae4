// What the system says of a failed call.
#pragma once

#include <string>
#include <system_error>

namespace platform {

// Errors of platform calls are errno values on POSIX and Win32 error codes on Windows
// (std::system_category), or errno values of the C library (std::generic_category).
// error_text is what the system says of one, in the user's language, as UTF-8.
std::string error_text(const std::error_code& error);
// Whether `error` says that an entry already has the name.
bool name_taken(const std::error_code& error);
// Whether `error` says that the file system refuses the name itself, as one its rules
// forbid (NTFS mounted with windows_names, FAT: "CON.gpx").
bool name_refused(const std::error_code& error);

}  // namespace platform
