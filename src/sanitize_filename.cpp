/*
 * Forwards the app's name cleaning to the splitter's stem rules.
 */
#include "QuillmereApp.h"

#include "split/file_names.h"

// Never empty: "..." gives "unnamed_track".
std::string QuillmereApp::sanitize_filename(std::string_view name) { return split::file_stem(name); }
