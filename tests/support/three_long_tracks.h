// A source of a few MB: three tracks A, B, C of many points. With its document type
// declaration the split takes the exact way, one read on the run's own thread, so that a
// pause at the n-th buffer of the copy always falls at the same place: of its 51 buffers of
// 64 KiB, those up to the 15th fall inside A, the 19th to the 32nd inside B, the 36th on
// inside C. Without it, the split takes the fast way, as most sources do.
#pragma once

#include <string>

std::string three_long_tracks(bool document_type_declaration = true);
