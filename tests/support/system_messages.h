// What the system says, in the user's language, of the failures that tests cause. On
// Windows it is asked of Windows itself (FormatMessageW), on Linux of glibc, not of the program.
#pragma once

#include <string>

// The message of an errno value: the C runtime's English on Windows, glibc's in the
// language of the user's locale for messages on Linux.
std::string message_of_c_library_error(int code);
// A folder path that runs through an ordinary file.
std::string message_of_path_through_a_file();
// A path under a folder that does not exist.
std::string message_of_missing_folder();
#ifdef _WIN32
// The message of a Win32 error code, as UTF-8.
std::string windows_message(unsigned long code);
#endif
// Whether `text` holds a Hangul syllable.
bool has_hangul(const std::string& text);
