// A source of a few MB: three tracks A, B, C of many points. Its document type declaration
// makes the copy read it in one go on the run's own thread, so that a pause at the n-th
// buffer of the copy always falls at the same place: of its 51 buffers of 64 KiB, those up
// to the 15th fall inside A, the 19th to the 32nd inside B, the 36th on inside C.
#pragma once

#include <string>

std::string three_long_tracks();
