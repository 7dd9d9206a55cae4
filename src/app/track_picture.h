// The picture of the track chosen in the list, on a canvas beside it: its shape, start and
// end, a scale bar and its elevation profile. The row keeps the same figures in text.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "split/track_outline.h"
#include "tcl/tcl_interp.h"

class TrackPicture {
 public:
  // `canvas` is the path of the canvas to build.
  TrackPicture(TclInterp& tcl, std::string canvas) : canvas(std::move(canvas)), tcl_(tcl) {}

  // Makes the canvas, not yet placed; it is drawn again whenever its size changes.
  void build();
  // Draws the track of `points`; none draws nothing.
  void show(std::vector<split::TrackPoint> points);

  const std::string canvas;

 private:
  void draw();

  TclInterp& tcl_;
  std::vector<split::TrackPoint> points_;
  std::unique_ptr<TclCommand> redraw_;
};
