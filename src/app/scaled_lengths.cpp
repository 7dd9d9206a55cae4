#include "app/scaled_lengths.h"

#include <cmath>

double display_scale(TclInterp& tcl, const std::string& window) {
  // Tk keeps its scaling as the screen's size in whole millimetres, so it reads back a
  // little off; display scalings are whole percents.
  return std::round(std::stod(tcl.call({"tk", "scaling", "-displayof", window})) * 72 / 96 * 100) / 100;
}

int scaled(TclInterp& tcl, const std::string& window, int at_96_dpi) {
  return static_cast<int>(std::lround(at_96_dpi * display_scale(tcl, window)));
}

std::string scaled_padding(TclInterp& tcl, const std::string& window, std::initializer_list<int> at_96_dpi) {
  std::string padding;
  for (int length : at_96_dpi) padding += (padding.empty() ? "" : " ") + std::to_string(scaled(tcl, window, length));
  return padding;
}
