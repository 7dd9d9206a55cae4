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

// The tree's items are places for the rows in view, from the top.
std::string item_id(std::size_t place) { return "v" + std::to_string(place); }

// A turn of the mouse wheel scrolls as many rows as Windows scrolls lines by default.
constexpr int rows_per_wheel_step = 3;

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

// Why a listed source cannot be split, or its whole tracks only; empty where it can be.
std::string reason_not_split(const ListedSource& listed) {
  const std::size_t rows = listed.tracks.size();
  if (const std::optional<xml::ReadError>& error = listed.error) {
    const std::string sentence = cause_sentence(*error);
    const std::string reason = read_error_text(*error) + (sentence.empty() ? "" : "\n" + sentence);
    return rows > 0 ? texts::salvage_offer(reason, rows) : texts::not_listed(reason);
  }
  if (rows < 2) return rows == 0 ? texts::no_track_listed : texts::one_track_listed;
  return "";
}

}  // namespace

TrackList::TrackList(TclInterp& tcl, const std::string& frame)
    : frame(frame),
      tree(frame + ".tree"),
      scroll(frame + ".scroll"),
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
    if (at.size() == 1) show_found(at[0]);
    return "1";
  });
  commands_.push_back(t.define_command("::quillmere::toggle_selected_tracks", [this] { toggle_selected_rows(); }));
  commands_.push_back(t.define_command("::quillmere::select_all_tracks", [this] { select_all_rows(); }));
  commands_.push_back(t.define_command("::quillmere::choose_all_tracks", [this] { choose_all(true); }));
  commands_.push_back(t.define_command("::quillmere::choose_no_track", [this] { choose_all(false); }));
  // The list has the keyboard: its focused row shows it, the first in view if none had it.
  commands_.push_back(t.define_command("::quillmere::track_list_focused", [this] {
    has_keyboard_ = true;
    const std::optional<std::size_t> focused = rows_.focused();
    if (!rows_.shown().empty() && !(focused && rows_.index_shown(*focused))) focus_row(rows_.shown()[top_]);
    show_view();
  }));
  commands_.push_back(t.define_command("::quillmere::track_list_left", [this] {
    has_keyboard_ = false;
    show_view();
  }));
  command("::quillmere::scroll_tracks", [this](const std::vector<std::string>& how) {
    scroll_view(how);
    return std::string();
  });
  // The tree's room changed: as many rows as it can show, fewer once it says how many fit
  // whole.
  commands_.push_back(t.define_command("::quillmere::track_rows_resized", [this] {
    const int height = std::stoi(tcl_.call({"winfo", "height", tree}));
    const int row = std::stoi(tcl_.call({"ttk::style", "lookup", "Treeview", "-rowheight"}));
    rows_in_view_ = static_cast<std::size_t>(std::max(1, height / row));
    show_view();
  }));

  t.call({"ttk::labelframe", frame, "-text", texts::track_list_frame});
  // The rows start just below the label, which sets them apart already.
  t.call({frame, "configure", "-padding", scaled_padding(t, frame, {10, 5, 10, 10})});
  t.call({"ttk::treeview", tree, "-columns", "chosen position name start points length", "-show", "headings",
          "-height", "8", "-selectmode", "extended"});
  t.call({"ttk::scrollbar", scroll, "-orient", "vertical", "-command", "::quillmere::scroll_tracks"});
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
  // A source's heading among its tracks, where there are several sources.
  t.eval("if {\"QuillmereHeadingRow\" ni [font names]} {font create QuillmereHeadingRow}\n"
         "font configure QuillmereHeadingRow {*}[font configure TkDefaultFont] -weight bold\n"
         "if {\"QuillmereFocusedHeadingRow\" ni [font names]} {font create QuillmereFocusedHeadingRow}\n"
         "font configure QuillmereFocusedHeadingRow {*}[font configure QuillmereHeadingRow] -underline 1");
  t.call({tree, "tag", "configure", "heading", "-font", "QuillmereHeadingRow"});
  t.call({tree, "tag", "configure", "focused_heading", "-font", "QuillmereFocusedHeadingRow"});
  // The list's own keys and clicks in place of the treeview's, which move the focus only by
  // a row and select without a range; a press on a heading or a border is the treeview's.
  for (const auto& [event, how] : {std::pair{"<ButtonPress-1>", "only"}, std::pair{"<Double-ButtonPress-1>", "only"},
                                   std::pair{"<Shift-ButtonPress-1>", "range"}, std::pair{"<Control-ButtonPress-1>", "add"}}) {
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
  // The wheel scrolls the rows, not the tree's few items: X gives it as buttons 4 and 5.
  const std::string step = std::to_string(rows_per_wheel_step);
  t.call({"bind", tree, "<MouseWheel>", "::quillmere::scroll_tracks scroll [expr {-(%D / 120) * " + step + "}] units; break"});
  t.call({"bind", tree, "<ButtonPress-4>", "::quillmere::scroll_tracks scroll -" + step + " units; break"});
  t.call({"bind", tree, "<ButtonPress-5>", "::quillmere::scroll_tracks scroll " + step + " units; break"});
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
  t.call({"bind", tree, "<Configure>", reason_label + " configure -wraplength %w; ::quillmere::track_rows_resized"});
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

void TrackList::list(const std::vector<std::string>& typed, bool again) {
  std::vector<std::string> texts_before;
  for (const Source& source : rows_.sources()) texts_before.push_back(source.typed);
  const bool any_listed = std::any_of(rows_.sources().begin(), rows_.sources().end(),
                                      [](const Source& s) { return s.listed != nullptr; });
  if (!again && typed == texts_before && (listing_ || any_listed)) return;  // listed or being listed already
  give_up_listing();
  // The sources start as they are: every row shown, in their order.
  rows_.clear();
  top_ = 0;
  show_view();
  tcl_.call({find_entry, "delete", "0", "end"});
  show_sort_order();
  picture.show({});
  for (const std::string& button : {all_btn, none_btn}) tcl_.call({button, "state", "disabled"});
  show_reason("");
  tcl_.call({"grid", "remove", salvage_btn});
  if (changed_) changed_();
  show(false);
  if (typed.empty() || (typed.size() == 1 && typed[0].empty())) return;
  rows_.add_sources(typed);
  if (several()) {  // the headings stand from the start
    show(true);
    show_view();
  }
  list_next();
}

void TrackList::list_again(const std::string& typed) {
  const std::optional<std::size_t> k = rows_.source_index(typed);
  if (!k) return;
  if (!several()) return list({typed}, true);
  if (rows_.sources()[*k].state == Source::State::listing) give_up_listing();
  rows_.forget_rows(*k);
  picture_focused_row();
  show_view();
  show_count();
  list_next();
}

void TrackList::name_files(const std::string& pattern) {
  if (!rows_.name_files(pattern)) return;
  show_sort_order();  // the name column's heading says which names it shows
  show_view();
}

void TrackList::cut_by(const split::TrackPieceChoice& pieces) {
  if (pieces == pieces_) return;
  pieces_ = pieces;
  std::vector<std::string> typed;
  for (const Source& source : rows_.sources()) typed.push_back(source.typed);
  list(typed, true);
}

void TrackList::list_next() {
  if (listing_) return;
  const std::optional<std::size_t> next = rows_.first_in(Source::State::waiting);
  if (!next) return;
  const std::size_t k = *next;
  rows_.set_state(k, Source::State::listing);
  auto apply = [this, k](RunEvent& event) {
    if (auto* progress = std::get_if<run_events::ProgressMade>(&event)) {
      show(true);  // the source is a file that opens: it has a list
      show_status(texts::listing(static_cast<int>(100 * progress->progress.share)));
    } else if (auto* listed = std::get_if<run_events::Listed>(&event)) {
      rows_.set_listed(k, std::move(listed->source));
    } else if (std::holds_alternative<run_events::Finished>(event)) {
      give_up_listing();  // done: nothing is left to wait for
      rows_.set_state(k, Source::State::listed);
      show_source(k);
      list_next();
    }
  };
  // The path and its file are looked up beside the event loop: a share that stopped
  // answering holds up the listing, never the window.
  listing_ = std::make_unique<BackgroundRun>(tcl_.main_thread_post(), apply,
                                             [typed = rows_.sources()[k].typed, pieces = pieces_](const RunChannel& run) {
    const std::string path = meant_path(typed);
    if (path.empty()) return;
    const platform::SourceFile file(platform::path_from_utf8(path));
    if (!file.is_open()) return;
    const std::uint64_t size = file.stamp().size;
    int shown = -1;
    try {
      split::SurveyedSource surveyed = split::survey_source(file, true, [&](std::uint64_t read) {
        if (run.stop_requested()) throw split::Stopped();
        const int percent = size > 0 ? static_cast<int>(100 * read / size) : 0;
        if (percent != shown) run.post(run_events::ProgressMade{{false, percent / 100.0, read, size}});
        shown = percent;
      }, {}, pieces);
      run.post(run_events::Listed{std::make_shared<const ListedSource>(listed_source(std::move(surveyed)))});
    } catch (const split::Stopped&) {
    }
  });
}

void TrackList::show_source(std::size_t k) {
  // No list for a text that names no file, nor for a file that cannot be read at all, when
  // it is the only source: the run tells why.
  if (!rows_.take_rows(k)) return show(false);
  const Source& source = rows_.sources()[k];
  if (several()) {
    show_reasons();
  } else {
    show_reason(reason_not_split(*source.listed));
    if (source.listed->error && !source.listed->tracks.empty()) tcl_.call({"grid", "configure", salvage_btn});
  }
  picture_focused_row();
  show_view();
  show_count();
}

void TrackList::leave_to_run(const std::string& typed) {
  const std::optional<std::size_t> k = rows_.source_index(typed);
  if (!k || rows_.sources()[*k].state == Source::State::listed) return;
  if (rows_.sources()[*k].state == Source::State::listing) give_up_listing();
  show_status("");  // the run's progress is the one shown
  rows_.set_state(*k, Source::State::left_to_run);
  list_next();
}

void TrackList::run_ended() {
  for (std::size_t k = 0; k < rows_.sources().size(); ++k) {
    const Source& source = rows_.sources()[k];
    if (source.state != Source::State::left_to_run) continue;
    // The run made no survey to take over.
    if (!several()) return list({source.typed}, true);
    rows_.set_state(k, Source::State::waiting);
  }
  list_next();
}

void TrackList::take_list(std::shared_ptr<const ListedSource> listed) {
  const std::optional<std::size_t> at = rows_.first_in(Source::State::left_to_run);
  if (!at) return;
  const std::size_t k = *at;
  rows_.set_state(k, Source::State::listed);
  rows_.set_listed(k, std::move(listed));
  show(true);
  show_source(k);
}

void TrackList::show_view() {
  const std::vector<std::size_t>& rows = rows_.shown();
  const std::size_t shown = rows.size();
  top_ = std::min(top_, shown > rows_in_view_ ? shown - rows_in_view_ : 0);
  const std::size_t places = std::min(shown - top_, rows_in_view_ + 1);
  std::string selection;
  for (std::size_t place = 0; place < places; ++place) {
    const std::size_t row = rows[top_ + place];
    const Source& source = rows_.sources()[rows_.source_at(row)];
    std::string values;
    // The focused row is underlined while the list has the keyboard; a heading is bold.
    const bool focused = has_keyboard_ && rows_.focused() == row;
    const char* tags = focused ? "focused" : "";
    if (rows_.is_heading(row)) {
      values = heading_values(source);
      tags = focused ? "heading focused_heading" : "heading";
    } else {
      const std::size_t position = row - rows_.first_track_row(source);
      const ListedTrack& track = source.listed->tracks[position];
      values = tcl_.call({"list", rows_.is_chosen(row) ? "\u2714" : "", track.position_text(),
                          rows_.name_shown(source, position), track.start_text(), std::to_string(track.points),
                          track.kilometres()});
    }
    if (place < items_) tcl_.call({tree, "item", item_id(place), "-values", values, "-tags", tags});
    else tcl_.call({tree, "insert", "", "end", "-id", item_id(place), "-values", values, "-tags", tags});
    if (rows_.is_selected(row)) selection += item_id(place) + " ";
  }
  for (std::size_t place = places; place < items_; ++place) tcl_.call({tree, "delete", item_id(place)});
  items_ = places;
  tcl_.call({tree, "selection", "set", selection});
  if (places > rows_in_view_) {
    // More items than rows whole in view: the tree says how many of them it shows whole.
    const std::vector<std::string> view = tcl_.list_elements(tcl_.call({tree, "yview"}));
    const auto whole = static_cast<std::size_t>(std::max(1l, std::lround(std::stod(view[1]) * static_cast<double>(places))));
    if (whole < rows_in_view_) {
      rows_in_view_ = whole;
      return show_view();
    }
  }
  auto fraction = [shown](std::size_t index) {
    char text[32];
    std::snprintf(text, sizeof text, "%.12g", shown ? static_cast<double>(index) / static_cast<double>(shown) : 1.0);
    return std::string(text);
  };
  tcl_.call({scroll, "set", shown ? fraction(top_) : "0", fraction(std::min(shown, top_ + rows_in_view_))});
}

std::string TrackList::heading_values(const Source& source) const {
  const TrackRows::Choice choice = rows_.heading_choice(source);
  const char* mark = choice == TrackRows::Choice::none ? "" : choice == TrackRows::Choice::all ? "\u2714" : "\u2013";
  // Beside the file's name, the columns of its tracks say what it holds: how many, or why
  // it cannot be split (beneath the rows at length), and their points and kilometres.
  std::string holds;
  if (source.state == Source::State::listed) {
    const std::size_t tracks = source.tracks;
    if (!source.listed) holds = texts::source_not_opened;
    else if (source.listed->error) holds = tracks > 0 ? texts::source_whole_tracks(tracks) : texts::unreadable;
    else holds = tracks == 0 ? texts::no_track : tracks == 1 ? texts::one_track : texts::source_tracks(tracks);
  }
  const bool totals = source.tracks > 0;
  return tcl_.call({"list", mark, "", source.name, holds, totals ? std::to_string(source.points) : "",
                    totals ? ListedTrack::kilometres_text(source.length) : ""});
}

void TrackList::show_reasons() {
  std::string reasons;
  for (const Source& source : rows_.sources()) {
    if (source.state != Source::State::listed) continue;
    std::string reason = source.listed ? reason_not_split(*source.listed) : texts::source_not_opened_reason;
    if (reason.empty()) continue;
    std::replace(reason.begin(), reason.end(), '\n', ' ');  // a line for each source
    reasons += (reasons.empty() ? "" : "\n") + texts::source_reason(source.name, reason);
  }
  show_reason(reasons);
}

void TrackList::scroll_view(const std::vector<std::string>& how) {
  if (how.size() == 2 && how[0] == "moveto") {
    const double at = std::clamp(std::stod(how[1]), 0.0, 1.0);
    top_ = static_cast<std::size_t>(std::lround(at * static_cast<double>(rows_.shown().size())));
  } else if (how.size() == 3 && how[0] == "scroll") {
    const long by = std::stol(how[1]) * static_cast<long>(how[2] == "pages" ? std::max<std::size_t>(1, rows_in_view_ - 1) : 1);
    top_ = static_cast<std::size_t>(std::max(0l, static_cast<long>(top_) + by));
  }
  show_view();
}

void TrackList::sort_by(const std::string& column) {
  rows_.sort_by(column);
  show_sort_order();
  show_view();
}

void TrackList::show_sort_order() {
  for (const Column& c : columns) {
    const bool files_named = std::string_view(c.name) == "name" && rows_.pattern() != split::usual_name_pattern;
    std::string heading = files_named ? texts::track_file : c.heading;
    if (c.name == rows_.sort_column()) heading += rows_.sort_descending() ? descending_mark : ascending_mark;
    tcl_.call({tree, "heading", c.name, "-text", heading});
  }
}

void TrackList::show_found(const std::string& text) {
  if (rows_.keep_found(text)) show_view();
}

std::optional<std::size_t> TrackList::row_in(const std::string& item) const {
  if (item.size() < 2 || item[0] != 'v') return std::nullopt;
  const std::size_t index = top_ + std::stoul(item.substr(1));
  if (index >= rows_.shown().size()) return std::nullopt;
  return rows_.shown()[index];
}

std::optional<std::string> TrackList::item_showing(std::size_t row) {
  const std::optional<std::size_t> index = rows_.index_shown(row);
  if (!index) return std::nullopt;
  if (*index < top_) top_ = *index;
  else if (*index >= top_ + rows_in_view_) top_ = *index + 1 - rows_in_view_;
  show_view();
  return item_id(*index - top_);
}

bool TrackList::press_row_at(const std::string& x, const std::string& y, const std::string& how) {
  const std::string region = tcl_.call({tree, "identify", "region", x, y});
  if (region != "cell" && region != "tree") return false;  // a heading, a border: the treeview's
  const std::optional<std::size_t> row = row_in(tcl_.call({tree, "identify", "item", x, y}));
  if (!row) return true;
  // The mark's column is the first shown.
  if (how == "only" && tcl_.call({tree, "identify", "column", x, y}) == "#1") {
    const bool changed = rows_.toggle_at(*row);
    focus_row(*row);
    if (changed) show_choice();
    return true;
  }
  rows_.select_at(*row, how);
  focus_row(*row);
  return true;
}

void TrackList::move_focus(const std::string& key, bool extend) {
  // A page is the rows in view but one, so that one row stays in sight.
  const std::optional<std::size_t> row = rows_.move_focus(key, extend, std::max<std::size_t>(1, rows_in_view_ - 1));
  if (row) focus_row(*row);
}

void TrackList::select_all_rows() {
  rows_.select_all();
  show_view();
}

void TrackList::focus_row(std::size_t row) {
  rows_.focus(row);
  item_showing(row);
  picture_focused_row();
}

void TrackList::toggle_selected_rows() {
  if (rows_.toggle_selected()) show_choice();
}

void TrackList::show_choice() {
  show_view();
  show_count();
}

void TrackList::picture_focused_row() {
  const std::optional<std::size_t> focused = rows_.focused();
  if (focused && !rows_.is_heading(*focused)) picture.show(rows_.track_at(*focused).outline);
  else picture.show({});
}

void TrackList::show(bool shown) {
  // `grid info` is empty for a hidden frame, so hidden and asked to hide compares true with false
  // and returns. `shown_` thus runs only on a real change.
  if (tcl_.call({"grid", "info", frame}).empty() != shown) return;  // as it is already
  // `grid remove` remembers the frame's grid options, so a bare `configure` puts it back in its
  // old place.
  tcl_.call({"grid", shown ? "configure" : "remove", frame});
  if (shown_) shown_(shown);
}

void TrackList::choose_all(bool chosen) {
  rows_.choose_all(chosen);
  show_choice();
}

void TrackList::show_count() {
  // No track: nothing to count or choose, and the reasons say why.
  const std::size_t tracks = rows_.track_count();
  show_status(tracks == 0 ? "" : texts::listed(rows_.chosen_count(), tracks));
  for (const std::string& button : {all_btn, none_btn}) tcl_.call({button, "state", tracks == 0 ? "disabled" : "!disabled"});
  if (changed_) changed_();
}

void TrackList::give_up_listing() {
  if (!listing_) return;
  // Abandoned before it is destroyed, since the source may have stopped answering and the window
  // must not wait for it.
  listing_->abandon();
  listing_.reset();
}

void TrackList::show_status(const std::string& text) { tcl_.call({status_label, "configure", "-text", text}); }

void TrackList::show_reason(const std::string& text) {
  tcl_.call({reason_label, "configure", "-text", text});
  tcl_.call({"grid", text.empty() ? "remove" : "configure", reason_label});
}
