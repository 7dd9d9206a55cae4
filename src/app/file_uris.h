// The files that a drag from the desktop's file manager carries: a text/uri-list (RFC 2483)
// of file URIs (RFC 8089), whose paths are UTF-8 percent-encoded byte by byte.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The UTF-8 paths of the local files that `uri_list` names, in its order. Lines are URIs
// or comments (`#`); a URI counts only with the file scheme, an empty host or localhost,
// and a path whose decoded bytes are UTF-8 without NUL.
std::vector<std::string> local_paths_of_uri_list(std::string_view uri_list);
