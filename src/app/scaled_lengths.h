// Lengths given as they are at 96 dpi, drawn at the scaling of the display that a window is
// on, so that paddings and what Tk draws in pixels grow with the fonts.
#pragma once

#include <initializer_list>
#include <string>

#include "tcl/tcl_interp.h"

// The scaling of the display of `window`, 1 at 96 dpi.
double display_scale(TclInterp& tcl, const std::string& window);
// A length at that scaling, in whole pixels.
int scaled(TclInterp& tcl, const std::string& window, int at_96_dpi);
// Lengths at that scaling as Tk takes a padding: "10 0 10 10".
std::string scaled_padding(TclInterp& tcl, const std::string& window, std::initializer_list<int> at_96_dpi);
