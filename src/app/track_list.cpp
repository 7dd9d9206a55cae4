#include "app/track_list.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "app/texts.h"
#include "app/typed_paths.h"
#include "platform/files.h"
#include "split/file_names.h"
#include "split/track_times.h"

namespace {

// Rows put into the list at one turn of the event loop: enough that 100,000 fill in a few
// seconds, few enough that the window answers between turns.
constexpr std::size_t rows_per_slice = 500;

std::string row_id(std::size_t row) { return "t" + std::to_string(row + 1); }

std::string kilometres(double metres) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", metres / 1000);
  return text;
}

}  // namespace

TrackList::TrackList(TclInterp& tcl, const std::string& frame)
    : frame(frame),
      tree(frame + ".tree"),
      status_label(frame + ".bar.status"),
      all_btn(frame + ".bar.all"),
      none_btn(frame + ".bar.none"),
      tcl_(tcl) {}

void TrackList::build(std::function<void(bool shown)> shown, std::function<void()> changed) {
  shown_ = std::move(shown);
  changed_ = std::move(changed);
  TclInterp& t = tcl_;
  commands_.push_back(t.define_command("::quillmere::toggle_track",
                                       TclInterp::CommandWithArguments([this](const std::vector<std::string>& at) {
                                         if (at.size() == 2) toggle_row_at(at[0], at[1]);
                                         return std::string();
                                       })));
  commands_.push_back(t.define_command("::quillmere::toggle_focused_track", [this] { toggle_focused_row(); }));
  commands_.push_back(t.define_command("::quillmere::choose_all_tracks", [this] { choose_all(true); }));
  commands_.push_back(t.define_command("::quillmere::choose_no_track", [this] { choose_all(false); }));

  t.call({"ttk::labelframe", frame, "-text", texts::track_list_frame, "-padding", "10"});
  const std::string scroll = frame + ".scroll";
  t.call({"ttk::treeview", tree, "-columns", "chosen position name start points length", "-show", "headings",
          "-height", "8", "-selectmode", "browse", "-yscrollcommand", scroll + " set"});
  t.call({"ttk::scrollbar", scroll, "-orient", "vertical", "-command", tree + " yview"});
  // Each column as wide as its heading or the widest value it shows, in the fonts as drawn
  // at this scaling; the name takes what is left.
  struct Column {
    const char* name;
    const char* heading;
    const char* anchor;
    const char* widest_value;
  };
  for (const Column& c : {Column{"chosen", "", "center", "\u2714"}, Column{"position", texts::track_position, "e", "100000"},
                          Column{"name", texts::track_name, "w", "Morning Ride"},
                          Column{"start", texts::track_start, "w", "2024-05-03 06:12"},
                          Column{"points", texts::track_points, "e", "1000000"},
                          Column{"length", texts::track_length, "e", "10000.00"}}) {
    t.call({tree, "heading", c.name, "-text", c.heading, "-anchor", c.anchor});
    const int margin = std::stoi(t.call({"font", "measure", "TkDefaultFont", "00"}));
    const int width = margin + std::max(std::stoi(t.call({"font", "measure", "TkHeadingFont", c.heading})),
                                        std::stoi(t.call({"font", "measure", "TkDefaultFont", c.widest_value})));
    const bool stretches = std::string_view(c.name) == "name";
    t.call({tree, "column", c.name, "-anchor", c.anchor, "-width", std::to_string(width), "-minwidth",
            std::to_string(width), "-stretch", stretches ? "1" : "0"});
  }
  // Rows as high as a line of their font at this scaling; Tk's own height is in pixels.
  const int line = std::stoi(t.call({"font", "metrics", "TkDefaultFont", "-linespace"}));
  t.call({"ttk::style", "configure", "Treeview", "-rowheight", std::to_string(line + line / 4)});
  t.call({tree, "tag", "configure", "unchosen", "-foreground", "gray50"});
  t.call({"bind", tree, "<ButtonRelease-1>", "::quillmere::toggle_track %x %y"});
  t.call({"bind", tree, "<space>", "::quillmere::toggle_focused_track; break"});

  const std::string bar = frame + ".bar";
  t.call({"ttk::frame", bar});
  t.call({"ttk::label", status_label, "-font", "{Malgun Gothic} 9"});
  t.call({"ttk::button", all_btn, "-text", texts::choose_all, "-command", "::quillmere::choose_all_tracks"});
  t.call({"ttk::button", none_btn, "-text", texts::choose_none, "-command", "::quillmere::choose_no_track"});
  t.call({"grid", status_label, "-row", "0", "-column", "0", "-sticky", "w"});
  t.call({"grid", all_btn, "-row", "0", "-column", "1", "-sticky", "e", "-padx", "0 10"});
  t.call({"grid", none_btn, "-row", "0", "-column", "2", "-sticky", "e"});
  t.call({"grid", "columnconfigure", bar, "0", "-weight", "1"});

  t.call({"grid", tree, "-row", "0", "-column", "0", "-sticky", "nsew"});
  t.call({"grid", scroll, "-row", "0", "-column", "1", "-sticky", "ns"});
  t.call({"grid", bar, "-row", "1", "-column", "0", "-columnspan", "2", "-sticky", "ew", "-pady", "10 0"});
  t.call({"grid", "columnconfigure", frame, "0", "-weight", "1"});
  t.call({"grid", "rowconfigure", frame, "0", "-weight", "1"});
}

void TrackList::list(const std::string& typed, bool again) {
  if (!again && typed == typed_ && (listing_ || surveyed_)) return;  // listed or being listed already
  give_up_listing();
  waiting_for_run_ = false;
  fill_timer_.reset();
  surveyed_.reset();
  chosen_.clear();
  rows_filled_ = 0;
  typed_ = typed;
  tcl_.call({tree, "delete", tcl_.call({tree, "children", ""})});
  for (const std::string& button : {all_btn, none_btn}) tcl_.call({button, "state", "disabled"});
  if (changed_) changed_();
  show(false);
  if (typed.empty()) return;
  auto apply = [this](RunEvent& event) {
    if (auto* progress = std::get_if<run_events::ProgressMade>(&event)) {
      show(true);  // the source is a file that opens: it has a list
      show_status(texts::listing(static_cast<int>(100 * progress->progress.share)));
    } else if (auto* surveyed = std::get_if<run_events::Surveyed>(&event)) {
      surveyed_ = std::move(surveyed->surveyed);
    } else if (std::holds_alternative<run_events::Finished>(event)) {
      give_up_listing();  // done: nothing is left to wait for
      show_survey();
    }
  };
  // The path and its file are looked up beside the event loop: a share that stopped
  // answering holds up the listing, never the window.
  listing_ = std::make_unique<BackgroundRun>(tcl_.main_thread_post(), apply, [typed](const RunChannel& run) {
    const std::string path = meant_path(typed);
    if (path.empty()) return;
    const platform::SourceFile file(platform::path_from_utf8(path));
    if (!file.is_open()) return;
    const std::uint64_t size = file.stamp().size;
    int shown = -1;
    try {
      auto surveyed = std::make_shared<split::SurveyedSource>(split::survey_source(file, true, [&](std::uint64_t read) {
        if (run.stop_requested()) throw split::Stopped();
        const int percent = size > 0 ? static_cast<int>(100 * read / size) : 0;
        if (percent != shown) run.post(run_events::ProgressMade{{false, percent / 100.0, read, size}});
        shown = percent;
      }));
      run.post(run_events::Surveyed{std::move(surveyed)});
    } catch (const split::Stopped&) {
    }
  });
}

void TrackList::show_survey() {
  // No list for a text that names no file; one that cannot be read says so.
  if (!surveyed_ || surveyed_->error) {
    if (surveyed_ && surveyed_->error->position().line > 0) show_status(texts::not_listed);
    else show(false);
    surveyed_.reset();
    return;
  }
  chosen_.assign(surveyed_->summary.tracks.size(), true);
  fill_slice();
}

void TrackList::leave_to_run() {
  give_up_listing();
  waiting_for_run_ = true;
}

void TrackList::run_ended() {
  if (waiting_for_run_) list(typed_, true);  // the run made no survey to take over
}

void TrackList::take_survey(std::shared_ptr<const split::SurveyedSource> surveyed) {
  if (!waiting_for_run_) return;
  waiting_for_run_ = false;
  show(true);
  surveyed_ = std::move(surveyed);
  show_survey();
}

bool TrackList::lists(const std::string& typed) const { return surveyed_ && !listing_ && typed == typed_; }

bool TrackList::none_chosen(const std::string& typed) const {
  return lists(typed) && !chosen_.empty() && std::find(chosen_.begin(), chosen_.end(), true) == chosen_.end();
}

bool TrackList::all_chosen() const { return std::find(chosen_.begin(), chosen_.end(), false) == chosen_.end(); }

void TrackList::fill_slice() {
  fill_timer_.reset();
  const std::vector<split::TrackSummary>& tracks = surveyed_->summary.tracks;
  const std::size_t end = std::min(tracks.size(), rows_filled_ + rows_per_slice);
  for (; rows_filled_ < end; ++rows_filled_) {
    const split::TrackSummary& track = tracks[rows_filled_];
    std::string start;
    if (track.start_time) {
      if (const auto local = split::local_start(*track.start_time)) start = split::date_and_time_text(*local);
    }
    const std::string position = std::to_string(rows_filled_ + 1);
    const std::string name = track.name ? *track.name : split::unnamed_track_name(rows_filled_ + 1);
    const std::string values = tcl_.call({"list", "\u2714", position, name, start, std::to_string(track.points),
                                          kilometres(track.length)});
    tcl_.call({tree, "insert", "", "end", "-id", row_id(rows_filled_), "-values", values});
  }
  if (rows_filled_ < tracks.size()) {
    show_status(texts::rows_filled(rows_filled_, tracks.size()));
    fill_timer_ = tcl_.after(std::chrono::milliseconds(0), [this] { fill_slice(); });
    return;
  }
  for (const std::string& button : {all_btn, none_btn}) tcl_.call({button, "state", "!disabled"});
  show_count();
}

void TrackList::toggle_row_at(const std::string& x, const std::string& y) {
  if (tcl_.call({tree, "identify", "region", x, y}) != "cell") return;  // a heading, a border
  toggle(tcl_.call({tree, "identify", "item", x, y}));
}

void TrackList::toggle_focused_row() { toggle(tcl_.call({tree, "focus"})); }

void TrackList::toggle(const std::string& item) {
  if (item.size() < 2) return;
  const std::size_t row = std::stoul(item.substr(1)) - 1;
  if (row >= rows_filled_) return;
  chosen_[row] = !chosen_[row];
  show_row_choice(row);
  show_count();
}

void TrackList::show(bool shown) {
  if (tcl_.call({"grid", "info", frame}).empty() != shown) return;  // as it is already
  tcl_.call({"grid", shown ? "configure" : "remove", frame});
  if (shown_) shown_(shown);
}

void TrackList::choose_all(bool chosen) {
  for (std::size_t row = 0; row < rows_filled_; ++row) {
    if (chosen_[row] == chosen) continue;
    chosen_[row] = chosen;
    show_row_choice(row);
  }
  show_count();
}

void TrackList::show_row_choice(std::size_t row) {
  const std::string id = row_id(row);
  tcl_.call({tree, "set", id, "chosen", chosen_[row] ? "\u2714" : ""});
  tcl_.call({tree, "item", id, "-tags", chosen_[row] ? "" : "unchosen"});
}

void TrackList::show_count() {
  show_status(texts::listed(static_cast<std::size_t>(std::count(chosen_.begin(), chosen_.end(), true)), chosen_.size()));
  if (changed_) changed_();
}

void TrackList::give_up_listing() {
  if (!listing_) return;
  listing_->abandon();
  listing_.reset();
}

void TrackList::show_status(const std::string& text) { tcl_.call({status_label, "configure", "-text", text}); }
