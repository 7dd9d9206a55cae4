#include "app/track_list.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "app/read_failure_text.h"
#include "app/scaled_lengths.h"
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

struct Column {
  const char* name;
  const char* heading;
  const char* anchor;
  const char* widest_value;
};
constexpr Column columns[] = {{"chosen", "", "center", "\u2714"},
                              {"position", texts::track_position, "e", "100000"},
                              {"name", texts::track_name, "w", "Morning Ride"},
                              {"start", texts::track_start, "w", "2024-05-03 06:12"},
                              {"points", texts::track_points, "e", "1000000"},
                              {"length", texts::track_length, "e", "10000.00"}};
constexpr const char* ascending_mark = " \u25B2";
constexpr const char* descending_mark = " \u25BC";

// Lower case for the letters of ASCII; other letters are found as typed.
std::string folded(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string kilometres(double metres) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", metres / 1000);
  return text;
}

}  // namespace

TrackList::TrackList(TclInterp& tcl, const std::string& frame)
    : frame(frame),
      tree(frame + ".tree"),
      find_entry(frame + ".bar.find.entry"),
      status_label(frame + ".bar.status"),
      all_btn(frame + ".bar.all"),
      none_btn(frame + ".bar.none"),
      salvage_btn(frame + ".bar.salvage"),
      reason_label(frame + ".reason"),
      picture(tcl, frame + ".picture"),
      tcl_(tcl) {}

void TrackList::build(std::function<void(bool shown)> shown, std::function<void()> changed) {
  shown_ = std::move(shown);
  changed_ = std::move(changed);
  TclInterp& t = tcl_;
  auto command = [&](const char* name, std::function<std::string(const std::vector<std::string>&)> run) {
    commands_.push_back(t.define_command(name, TclInterp::CommandWithArguments(std::move(run))));
  };
  command("::quillmere::press_track", [this](const std::vector<std::string>& at) {
    return at.size() == 3 && press_row_at(at[0], at[1], at[2]) ? "1" : "0";
  });
  command("::quillmere::move_track_focus", [this](const std::vector<std::string>& at) {
    if (at.size() == 2) move_focus(at[0], at[1] == "1");
    return std::string();
  });
  command("::quillmere::sort_tracks", [this](const std::vector<std::string>& at) {
    if (at.size() == 1) sort_by(at[0]);
    return std::string();
  });
  // The entry's check runs before each change, with the text it would hold.
  command("::quillmere::find_tracks", [this](const std::vector<std::string>& at) {
    if (at.size() == 1) find(at[0]);
    return "1";
  });
  commands_.push_back(t.define_command("::quillmere::toggle_selected_tracks", [this] { toggle_selected_rows(); }));
  commands_.push_back(t.define_command("::quillmere::select_all_tracks", [this] { select_all_rows(); }));
  commands_.push_back(t.define_command("::quillmere::choose_all_tracks", [this] { choose_all(true); }));
  commands_.push_back(t.define_command("::quillmere::choose_no_track", [this] { choose_all(false); }));
  // The list has the keyboard: its focused row shows it, the first row if none had it.
  commands_.push_back(t.define_command("::quillmere::track_list_focused", [this] {
    has_keyboard_ = true;
    if (!row_of(tcl_.call({tree, "focus"})) && !shown_rows_.empty()) focus_row(shown_rows_.front());
    show_focus(true);
  }));
  commands_.push_back(t.define_command("::quillmere::track_list_left", [this] {
    has_keyboard_ = false;
    show_focus(false);
  }));

  t.call({"ttk::labelframe", frame, "-text", texts::track_list_frame});
  // The rows start just below the label, which sets them apart already.
  t.call({frame, "configure", "-padding", scaled_padding(t, frame, {10, 5, 10, 10})});
  const std::string scroll = frame + ".scroll";
  t.call({"ttk::treeview", tree, "-columns", "chosen position name start points length", "-show", "headings",
          "-height", "8", "-selectmode", "extended", "-yscrollcommand", scroll + " set"});
  t.call({"ttk::scrollbar", scroll, "-orient", "vertical", "-command", tree + " yview"});
  // Each column as wide as its heading with its order mark or the widest value it shows, in
  // the fonts as drawn at this scaling; the name takes what is left.
  const int margin = std::stoi(t.call({"font", "measure", "TkDefaultFont", "00"}));
  for (const Column& c : columns) {
    t.call({tree, "heading", c.name, "-text", c.heading, "-anchor", c.anchor, "-command",
            tcl_.call({"list", "::quillmere::sort_tracks", c.name})});
    const std::string heading = std::string(c.heading) + descending_mark;
    const int width = margin + std::max(std::stoi(t.call({"font", "measure", "TkHeadingFont", heading})),
                                        std::stoi(t.call({"font", "measure", "TkDefaultFont", c.widest_value})));
    const bool stretches = std::string_view(c.name) == "name";
    t.call({tree, "column", c.name, "-anchor", c.anchor, "-width", std::to_string(width), "-minwidth",
            std::to_string(width), "-stretch", stretches ? "1" : "0"});
  }
  // Rows as high as a line of their font at this scaling; Tk's own height is in pixels.
  const int line = std::stoi(t.call({"font", "metrics", "TkDefaultFont", "-linespace"}));
  t.call({"ttk::style", "configure", "Treeview", "-rowheight", std::to_string(line + line / 4)});
  // The focused row is underlined: the highlight is the selection's, the mark the choice's.
  t.eval("if {\"QuillmereFocusedRow\" ni [font names]} {font create QuillmereFocusedRow}\n"
         "font configure QuillmereFocusedRow {*}[font configure TkDefaultFont] -underline 1");
  t.call({tree, "tag", "configure", "focused", "-font", "QuillmereFocusedRow"});
  // The list's own keys and clicks in place of the treeview's, which move the focus only by
  // a row and select without a range; a press on a heading or a border is the treeview's.
  for (const auto& [event, how] : {std::pair{"<ButtonPress-1>", "only"}, std::pair{"<Shift-ButtonPress-1>", "range"},
                                   std::pair{"<Control-ButtonPress-1>", "add"}}) {
    t.call({"bind", tree, event, std::string("focus %W; if {[::quillmere::press_track %x %y ") + how + "]} break"});
  }
  for (const char* key : {"Up", "Down", "Home", "End", "Prior", "Next"}) {
    t.call({"bind", tree, std::string("<Key-") + key + ">",
            std::string("::quillmere::move_track_focus ") + key + " 0; break"});
    t.call({"bind", tree, std::string("<Shift-Key-") + key + ">",
            std::string("::quillmere::move_track_focus ") + key + " 1; break"});
  }
  t.call({"bind", tree, "<space>", "::quillmere::toggle_selected_tracks; break"});
  for (const char* key : {"<Control-a>", "<Control-A>"}) t.call({"bind", tree, key, "::quillmere::select_all_tracks; break"});
  t.call({"bind", tree, "<FocusIn>", "::quillmere::track_list_focused"});
  t.call({"bind", tree, "<FocusOut>", "::quillmere::track_list_left"});
  commands_.push_back(t.define_command("::quillmere::picture_selected_track", [this] { picture_selected_row(); }));
  t.call({"bind", tree, "<<TreeviewSelect>>", "::quillmere::picture_selected_track"});
  picture.build();

  const std::string bar = frame + ".bar";
  t.call({"ttk::frame", bar});
  // The find stands with the choice's buttons under the rows, so that it takes none of their
  // room.
  const std::string finder = bar + ".find";
  t.call({"ttk::frame", finder});
  t.call({"ttk::label", finder + ".label", "-text", texts::find_tracks});
  t.call({"ttk::entry", find_entry, "-validate", "key", "-validatecommand", "::quillmere::find_tracks %P"});
  t.call({"grid", finder + ".label", "-row", "0", "-column", "0", "-sticky", "w", "-padx", scaled_padding(t, frame, {0, 10})});
  t.call({"grid", find_entry, "-row", "0", "-column", "1", "-sticky", "ew"});
  t.call({"grid", "columnconfigure", finder, "1", "-weight", "1"});
  t.call({"ttk::label", status_label, "-font", "{Malgun Gothic} 9"});
  t.call({"ttk::button", all_btn, "-text", texts::choose_all, "-command", "::quillmere::choose_all_tracks"});
  t.call({"ttk::button", none_btn, "-text", texts::choose_none, "-command", "::quillmere::choose_no_track"});
  t.call({"grid", finder, "-row", "0", "-column", "0", "-sticky", "w", "-padx", scaled_padding(t, frame, {0, 10})});
  t.call({"grid", status_label, "-row", "0", "-column", "1", "-sticky", "w"});
  t.call({"grid", all_btn, "-row", "0", "-column", "2", "-sticky", "e", "-padx", scaled_padding(t, frame, {0, 10})});
  t.call({"grid", none_btn, "-row", "0", "-column", "3", "-sticky", "e"});
  t.call({"ttk::button", salvage_btn, "-text", texts::save_whole_tracks, "-command", "::quillmere::save_whole_tracks"});
  t.call({"grid", salvage_btn, "-row", "0", "-column", "4", "-sticky", "e", "-padx", scaled_padding(t, frame, {10, 0})});
  t.call({"grid", "remove", salvage_btn});
  // Return presses them as Space does.
  for (const std::string& button : {all_btn, none_btn, salvage_btn}) {
    for (const char* key : {"<Return>", "<KP_Enter>"}) t.call({"bind", button, key, "ttk::button::activate %W"});
  }
  // The reason wraps at the rows' width, whatever the window's.
  t.call({"ttk::label", reason_label, "-font", "{Malgun Gothic} 9", "-justify", "left"});
  t.call({"bind", tree, "<Configure>", reason_label + " configure -wraplength %w"});
  t.call({"grid", "columnconfigure", bar, "1", "-weight", "1"});

  t.call({"grid", tree, "-row", "0", "-column", "0", "-sticky", "nsew"});
  t.call({"grid", scroll, "-row", "0", "-column", "1", "-sticky", "ns"});
  t.call({"grid", picture.canvas, "-row", "0", "-column", "2", "-sticky", "nsew", "-padx", scaled_padding(t, frame, {10, 0})});
  t.call({"grid", bar, "-row", "1", "-column", "0", "-columnspan", "3", "-sticky", "ew", "-pady", scaled_padding(t, frame, {5, 0})});
  t.call({"grid", reason_label, "-row", "2", "-column", "0", "-columnspan", "3", "-sticky", "ew", "-pady", scaled_padding(t, frame, {5, 0})});
  t.call({"grid", "remove", reason_label});
  // The rows keep the width of their figures; the picture has what is left.
  t.call({"grid", "columnconfigure", frame, "2", "-weight", "1"});
  t.call({"grid", "rowconfigure", frame, "0", "-weight", "1"});
}

void TrackList::list(const std::string& typed, bool again) {
  if (!again && typed == typed_ && (listing_ || surveyed_)) return;  // listed or being listed already
  give_up_listing();
  waiting_for_run_ = false;
  fill_timer_.reset();
  surveyed_.reset();
  // Every row goes, those the find hides too.
  std::string rows;
  for (std::size_t row = 0; row < rows_filled_; ++row) rows += row_id(row) + " ";
  tcl_.call({tree, "delete", rows});
  chosen_.clear();
  starts_.clear();
  shown_rows_.clear();
  rows_filled_ = 0;
  anchor_ = 0;
  typed_ = typed;
  // A source starts as it is: every row shown, in its order.
  tcl_.call({find_entry, "delete", "0", "end"});
  sort_column_.clear();
  sort_descending_ = false;
  show_sort_order();
  picture.show({});
  for (const std::string& button : {all_btn, none_btn}) tcl_.call({button, "state", "disabled"});
  show_reason("");
  tcl_.call({"grid", "remove", salvage_btn});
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
  // No list for a text that names no file, nor for a file that cannot be read at all: the
  // run tells why.
  if (!surveyed_ || (surveyed_->error && surveyed_->error->position().line == 0)) {
    surveyed_.reset();
    return show(false);
  }
  std::size_t rows = surveyed_->summary.tracks.size();
  if (const std::optional<xml::ReadError>& error = surveyed_->error) {
    const std::string sentence = cause_sentence(*error);
    const std::string reason = read_error_text(*error) + (sentence.empty() ? "" : "\n" + sentence);
    rows = surveyed_->salvage.tracks >= 2 ? surveyed_->salvage.tracks : 0;
    if (rows > 0) {
      show_reason(texts::salvage_offer(reason, rows));
      tcl_.call({"grid", "configure", salvage_btn});
    } else {
      show_reason(texts::not_listed(reason));
      show_status("");
    }
  } else if (rows < 2) {
    show_reason(rows == 0 ? texts::no_track_listed : texts::one_track_listed);
  }
  chosen_.assign(rows, true);
  if (rows == 0) {  // nothing to count or choose: the reason says why
    show_status("");
    if (changed_) changed_();
    return;
  }
  fill_slice();
}

void TrackList::leave_to_run() {
  give_up_listing();
  show_status("");  // the run's progress is the one shown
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

bool TrackList::cannot_split(const std::string& typed) const {
  return lists(typed) && (surveyed_->error || surveyed_->summary.tracks.size() < 2);
}

bool TrackList::offers_salvage(const std::string& typed) const {
  return lists(typed) && surveyed_->error && surveyed_->salvage.tracks >= 2;
}

bool TrackList::all_chosen() const { return std::find(chosen_.begin(), chosen_.end(), false) == chosen_.end(); }

void TrackList::fill_slice() {
  fill_timer_.reset();
  const std::vector<split::TrackSummary>& tracks = surveyed_->summary.tracks;  // a broken source's whole ones first
  const std::size_t end = std::min(chosen_.size(), rows_filled_ + rows_per_slice);
  for (; rows_filled_ < end; ++rows_filled_) {
    const split::TrackSummary& track = tracks[rows_filled_];
    std::string start;
    if (track.start_time) {
      if (const auto local = split::local_start(*track.start_time)) start = split::date_and_time_text(*local);
    }
    const std::string position = std::to_string(rows_filled_ + 1);
    const std::string values = tcl_.call({"list", "\u2714", position, name_of(rows_filled_), start,
                                          std::to_string(track.points), kilometres(track.length)});
    tcl_.call({tree, "insert", "", "end", "-id", row_id(rows_filled_), "-values", values});
    starts_.push_back(start);
    shown_rows_.push_back(rows_filled_);
  }
  if (!sort_column_.empty() || !found_.empty()) show_rows();  // the new rows in their places
  if (rows_filled_ < chosen_.size()) {
    show_status(texts::rows_filled(rows_filled_, chosen_.size()));
    fill_timer_ = tcl_.after(std::chrono::milliseconds(0), [this] { fill_slice(); });
    return;
  }
  for (const std::string& button : {all_btn, none_btn}) tcl_.call({button, "state", "!disabled"});
  show_count();
}

std::string TrackList::name_of(std::size_t row) const {
  const split::TrackSummary& track = surveyed_->summary.tracks[row];
  return track.name ? *track.name : split::unnamed_track_name(row + 1);
}

bool TrackList::matches(std::size_t row) const {
  if (found_.empty()) return true;
  return folded(name_of(row)).find(found_) != std::string::npos || starts_[row].find(found_) != std::string::npos;
}

void TrackList::show_rows() {
  shown_rows_.clear();
  for (std::size_t row = 0; row < rows_filled_; ++row) {
    if (matches(row)) shown_rows_.push_back(row);
  }
  if (!sort_column_.empty()) {
    const std::vector<split::TrackSummary>& tracks = surveyed_->summary.tracks;
    std::vector<std::string> names;  // folded once, not at each comparison
    if (sort_column_ == "name") {
      for (std::size_t row = 0; row < rows_filled_; ++row) names.push_back(folded(name_of(row)));
    }
    // Rows of equal value keep the order of the source, either way.
    auto before = [&](std::size_t a, std::size_t b) {
      if (sort_column_ == "chosen") return chosen_[a] > chosen_[b];
      if (sort_column_ == "name") return names[a] < names[b];
      if (sort_column_ == "start") return starts_[a] < starts_[b];
      if (sort_column_ == "points") return tracks[a].points < tracks[b].points;
      if (sort_column_ == "length") return tracks[a].length < tracks[b].length;
      return a < b;
    };
    std::stable_sort(shown_rows_.begin(), shown_rows_.end(), [&](std::size_t a, std::size_t b) {
      return sort_descending_ ? before(b, a) : before(a, b);
    });
  }
  std::string items;
  for (std::size_t row : shown_rows_) items += row_id(row) + " ";
  tcl_.call({tree, "children", "", items});
}

void TrackList::sort_by(const std::string& column) {
  sort_descending_ = column == sort_column_ && !sort_descending_;
  sort_column_ = column;
  show_sort_order();
  if (surveyed_) show_rows();
}

void TrackList::show_sort_order() {
  for (const Column& c : columns) {
    std::string heading = c.heading;
    if (c.name == sort_column_) heading += sort_descending_ ? descending_mark : ascending_mark;
    tcl_.call({tree, "heading", c.name, "-text", heading});
  }
}

void TrackList::find(const std::string& text) {
  const std::string found = folded(text);
  if (found == found_) return;
  found_ = found;
  if (surveyed_) show_rows();
}

std::optional<std::size_t> TrackList::row_of(const std::string& item) const {
  if (item.size() < 2 || item[0] != 't') return std::nullopt;
  const std::size_t row = std::stoul(item.substr(1)) - 1;
  if (row >= rows_filled_) return std::nullopt;
  return row;
}

bool TrackList::press_row_at(const std::string& x, const std::string& y, const std::string& how) {
  const std::string region = tcl_.call({tree, "identify", "region", x, y});
  if (region != "cell" && region != "tree") return false;  // a heading, a border: the treeview's
  const std::optional<std::size_t> row = row_of(tcl_.call({tree, "identify", "item", x, y}));
  if (!row) return true;
  // The mark's column is the first shown.
  if (how == "only" && tcl_.call({tree, "identify", "column", x, y}) == "#1") {
    toggle({*row});
    focus_row(*row);
    anchor_ = *row;
    return true;
  }
  if (how == "range") {
    const auto from = std::find(shown_rows_.begin(), shown_rows_.end(), anchor_);
    const auto to = std::find(shown_rows_.begin(), shown_rows_.end(), *row);
    if (from != shown_rows_.end() && to != shown_rows_.end()) {
      select(from < to ? std::vector<std::size_t>(from, to + 1) : std::vector<std::size_t>(to, from + 1));
      focus_row(*row);
      return true;
    }
  }
  if (how == "add") tcl_.call({tree, "selection", "toggle", row_id(*row)});
  else select({*row});
  anchor_ = *row;
  focus_row(*row);
  return true;
}

void TrackList::move_focus(const std::string& key, bool extend) {
  if (shown_rows_.empty()) return;
  const std::optional<std::size_t> focused = row_of(tcl_.call({tree, "focus"}));
  const auto at = focused ? std::find(shown_rows_.begin(), shown_rows_.end(), *focused) : shown_rows_.end();
  const std::ptrdiff_t last = static_cast<std::ptrdiff_t>(shown_rows_.size()) - 1;
  std::ptrdiff_t index = at == shown_rows_.end() ? -1 : at - shown_rows_.begin();
  // A page is the rows in view but one, so that one row stays in sight.
  const std::vector<std::string> view = tcl_.list_elements(tcl_.call({tree, "yview"}));
  const std::ptrdiff_t page = std::max<std::ptrdiff_t>(
      1, std::lround((std::stod(view[1]) - std::stod(view[0])) * static_cast<double>(shown_rows_.size())) - 1);
  if (key == "Up") index = index < 0 ? 0 : index - 1;
  else if (key == "Down") index = index + 1;
  else if (key == "Home") index = 0;
  else if (key == "End") index = last;
  else if (key == "Prior") index = index - page;
  else if (key == "Next") index = index < 0 ? page : index + page;
  const std::size_t target = shown_rows_[static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(index, 0, last))];
  if (extend && at != shown_rows_.end()) {
    const auto from = std::find(shown_rows_.begin(), shown_rows_.end(), anchor_);
    const auto to = std::find(shown_rows_.begin(), shown_rows_.end(), target);
    if (from == shown_rows_.end()) anchor_ = *focused;
    const auto start = from == shown_rows_.end() ? at : from;
    select(start < to ? std::vector<std::size_t>(start, to + 1) : std::vector<std::size_t>(to, start + 1));
  } else {
    select({target});
    anchor_ = target;
  }
  focus_row(target);
}

void TrackList::select(const std::vector<std::size_t>& rows) {
  std::string items;
  for (std::size_t row : rows) items += row_id(row) + " ";
  tcl_.call({tree, "selection", "set", items});
}

void TrackList::select_all_rows() {
  select(shown_rows_);
}

void TrackList::focus_row(std::size_t row) {
  show_focus(false);
  tcl_.call({tree, "focus", row_id(row)});
  tcl_.call({tree, "see", row_id(row)});
  show_focus(has_keyboard_);
}

void TrackList::show_focus(bool shown) {
  const std::string item = tcl_.call({tree, "focus"});
  if (!row_of(item)) return;
  tcl_.call({tree, "tag", shown ? "add" : "remove", "focused", item});
}

void TrackList::toggle_selected_rows() {
  std::vector<std::size_t> rows;
  for (const std::string& item : tcl_.list_elements(tcl_.call({tree, "selection"}))) {
    if (const std::optional<std::size_t> row = row_of(item)) rows.push_back(*row);
  }
  if (rows.empty()) {
    const std::optional<std::size_t> focused = row_of(tcl_.call({tree, "focus"}));
    if (!focused) return;
    rows.push_back(*focused);
  }
  toggle(rows);
}

void TrackList::toggle(const std::vector<std::size_t>& rows) {
  const bool chosen = std::any_of(rows.begin(), rows.end(), [this](std::size_t row) { return !chosen_[row]; });
  for (std::size_t row : rows) {
    chosen_[row] = chosen;
    show_row_choice(row);
  }
  show_count();
}

void TrackList::picture_selected_row() {
  const std::optional<std::size_t> row = row_of(tcl_.call({tree, "focus"}));
  picture.show(row ? surveyed_->summary.tracks[*row].outline.points() : std::vector<split::TrackPoint>());
}

void TrackList::show(bool shown) {
  if (tcl_.call({"grid", "info", frame}).empty() != shown) return;  // as it is already
  tcl_.call({"grid", shown ? "configure" : "remove", frame});
  if (shown_) shown_(shown);
}

void TrackList::choose_all(bool chosen) {
  for (std::size_t row : shown_rows_) {
    if (chosen_[row] == chosen) continue;
    chosen_[row] = chosen;
    show_row_choice(row);
  }
  show_count();
}

void TrackList::show_row_choice(std::size_t row) { tcl_.call({tree, "set", row_id(row), "chosen", chosen_[row] ? "\u2714" : ""}); }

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

void TrackList::show_reason(const std::string& text) {
  tcl_.call({reason_label, "configure", "-text", text});
  tcl_.call({"grid", text.empty() ? "remove" : "configure", reason_label});
}
