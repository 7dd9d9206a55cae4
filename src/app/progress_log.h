// The progress log: a read-only text of coloured lines that follows its end. Redrawing after
// every line would cost more than a run of many small tracks itself, so lines logged in
// quick succession wait and are shown together, a little later.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tcl/tcl_interp.h"

class ProgressLog {
 public:
  // `frame` is the path of the labelled frame to build.
  ProgressLog(TclInterp& tcl, const std::string& frame) : frame(frame), area(area_in(frame)), tcl_(tcl) {}
  // The path of the text inside the frame `frame`.
  static std::string area_in(const std::string& frame) { return frame + ".log_box.log_area"; }

  // Builds the frame with its text and scroll bar, `label` on the frame.
  void build(const char* label);
  // Appends one line; `tag` is info, success, warning or error.
  void append(std::string_view message, const char* tag = "info");
  void clear();
  // Puts the waiting lines into the text, scrolls to its end and redraws the window: before
  // anything that holds the window up (a message box).
  void show_end();
  bool has_waiting_lines() const { return !waiting_lines_.empty(); }

  const std::string frame, area;

 private:
  using Clock = std::chrono::steady_clock;

  TclInterp& tcl_;
  struct WaitingLines {
    std::string text;
    std::string tag;
  };
  std::vector<WaitingLines> waiting_lines_;
  Clock::time_point shown_at_{};
  std::unique_ptr<TclTimer> timer_;  // shows the waiting lines
};
