/*
 * Gathers log lines and puts them into a Tk text in batches. append shows them at once if 30 ms
 * have passed since the last showing, and otherwise leaves them to a timer. show_end writes out
 * whatever waits, whether append, the timer or a caller asks for it. build must come first, since
 * the other methods address the text by its path.
 */
#include "app/progress_log.h"

#include <utility>

namespace {

// Lines logged in quick succession are shown together this much later at the most.
constexpr auto redraw_interval = std::chrono::milliseconds(30);

}  // namespace

void ProgressLog::build(const char* label) {
  TclInterp& t = tcl_;
  t.call({"ttk::labelframe", frame, "-text", label, "-padding", "10"});
  // A classic text with its scroll bar, packed together in a classic frame.
  const std::string box = area.substr(0, area.rfind('.'));
  const std::string scroll = box + ".scroll";
  t.call({"frame", box});
  // The read-only text takes no focus, nor does its bar, which would show none.
  t.call({"scrollbar", scroll, "-orient", "vertical", "-command", area + " yview", "-takefocus", "0"});
  t.call({"text", area, "-wrap", "word", "-height", "12", "-width", "40", "-font", "Consolas 9", "-yscrollcommand",
          scroll + " set"});
  t.call({"pack", scroll, "-side", "right", "-fill", "y"});
  t.call({"pack", area, "-side", "left", "-fill", "both", "-expand", "1"});
  t.call({"grid", box, "-row", "0", "-column", "0", "-sticky", "nsew"});
  // A disabled Tk text ignores the program's own inserts and deletes too, so clear and show_end
  // set it to normal around theirs.
  t.call({area, "configure", "-state", "disabled"});
  for (auto [tag, colour] : {std::pair{"info", "black"}, {"success", "green"}, {"warning", "orange"}, {"error", "red"}}) {
    t.call({area, "tag", "configure", tag, "-foreground", colour});
  }
  t.call({"grid", "columnconfigure", frame, "0", "-weight", "1"});
  t.call({"grid", "rowconfigure", frame, "0", "-weight", "1"});
}

void ProgressLog::append(std::string_view message, const char* tag) {
  const bool first_waiting = waiting_lines_.empty();
  // Neighbouring lines with one tag share an entry: ten info lines and then an error make two
  // entries.
  if (first_waiting || waiting_lines_.back().tag != tag) waiting_lines_.push_back({{}, tag});
  waiting_lines_.back().text.append(message).push_back('\n');
  if (Clock::now() - shown_at_ >= redraw_interval) {
    show_end();
  } else if (first_waiting) {
    // Lines that join a waiting one need no timer of their own, as this one shows them all.
    timer_ = tcl_.after(redraw_interval, [this] { show_end(); });
  }
}

void ProgressLog::clear() {
  waiting_lines_.clear();
  tcl_.call({area, "configure", "-state", "normal"});
  tcl_.call({area, "delete", "1.0", "end"});
  tcl_.call({area, "configure", "-state", "disabled"});
}

void ProgressLog::show_end() {
  timer_.reset();
  if (!waiting_lines_.empty()) {
    // These views point into waiting_lines_, which may be cleared only after the call.
    std::vector<std::string_view> insert = {area, "insert", "end"};
    for (const WaitingLines& lines : waiting_lines_) {
      insert.push_back(lines.text);
      insert.push_back(lines.tag);
    }
    tcl_.call({area, "configure", "-state", "normal"});
    tcl_.call(insert);
    tcl_.call({area, "configure", "-state", "disabled"});
    waiting_lines_.clear();
  }
  tcl_.call({area, "see", "end"});
  // This redraws without handling input, so no click is acted on in the middle of logging.
  tcl_.call({"update", "idletasks"});
  // Taken after the redraw, so that a slow redraw does not use up the interval.
  shown_at_ = Clock::now();
}
