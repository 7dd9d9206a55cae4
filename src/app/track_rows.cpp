/*
 * Keeps the rows of a track list in flat vectors indexed by row number, beside a separate list of
 * the row numbers now on view. Listings arrive source by source: set_listed stores one, and
 * take_rows turns it into rows through replace_rows, which renumbers what stands after them. New
 * rows, a new find or a new sort order lead to arrange, which rebuilds the view and drops hidden
 * rows from the selection. Key moves and ranges are worked out on positions in that view and then
 * turned back into row numbers, so they follow the order on screen.
 */
#include "app/track_rows.h"

#include <algorithm>

#include "platform/files.h"
#include "split/file_names.h"

namespace {

// Lower case for the letters of ASCII; other letters are found as typed.
std::string folded(std::string text) {
  // Bytes outside A to Z, among them the parts of a multi-byte UTF-8 character, pass unchanged, so
  // the result does not depend on the locale.
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

bool unreadable(const std::shared_ptr<const ListedSource>& listed) {
  return !listed || (listed->error && listed->error->position().line == 0);
}

}  // namespace

// The file name pattern outlives the sources, as the find does.
void TrackRows::clear() {
  sources_.clear();
  chosen_.clear();
  selected_.clear();
  shown_.clear();
  focused_.reset();
  anchor_ = 0;
  sort_column_.clear();
  sort_descending_ = false;
}

void TrackRows::add_sources(const std::vector<std::string>& typed) {
  for (const std::string& text : typed) {
    Source& source = sources_.emplace_back();
    source.typed = text;
    source.name = platform::path_to_utf8(platform::path_from_utf8(text).filename());
  }
  // A single source has no heading, so it has no row before take_rows, and its first_row stays 0.
  if (!several()) return;
  // While there are only headings, source k's heading is row k. That numbering fits no longer once
  // a source has tracks, so sources are added before rows are taken.
  for (std::size_t k = 0; k < sources_.size(); ++k) sources_[k].first_row = k;
  chosen_.assign(sources_.size(), false);
  selected_.assign(sources_.size(), false);
  arrange();
}

// Compares the text exactly as typed; if it was given twice, the first source answers.
std::optional<std::size_t> TrackRows::source_index(const std::string& typed) const {
  const auto at = std::find_if(sources_.begin(), sources_.end(), [&](const Source& s) { return s.typed == typed; });
  if (at == sources_.end()) return std::nullopt;
  return static_cast<std::size_t>(at - sources_.begin());
}

const TrackRows::Source* TrackRows::source_of(const std::string& typed) const {
  const std::optional<std::size_t> k = source_index(typed);
  return k ? &sources_[*k] : nullptr;
}

std::optional<std::size_t> TrackRows::first_in(Source::State state) const {
  for (std::size_t k = 0; k < sources_.size(); ++k) {
    if (sources_[k].state == state) return k;
  }
  return std::nullopt;
}

void TrackRows::set_state(std::size_t k, Source::State state) { sources_[k].state = state; }

void TrackRows::set_listed(std::size_t k, std::shared_ptr<const ListedSource> listed) {
  sources_[k].listed = std::move(listed);
}

// Needs the listing stored by set_listed first. The row count it passes on must equal the number
// of listed tracks, because track_at uses a row's offset as an index into them.
bool TrackRows::take_rows(std::size_t k) {
  Source& source = sources_[k];
  // With several sources, an unreadable one goes on and keeps its heading over zero tracks.
  if (!several() && unreadable(source.listed)) {
    source.listed.reset();
    return false;
  }
  // The totals start from zero again, as a source can be taken anew after forget_rows.
  source.points = 0;
  source.length = 0;
  if (source.listed) {
    for (const ListedTrack& track : source.listed->tracks) {
      source.points += track.points;
      source.length += track.length;
    }
  }
  replace_rows(k, unreadable(source.listed) ? 0 : source.listed->tracks.size());
  arrange();
  return true;
}

void TrackRows::forget_rows(std::size_t k) {
  replace_rows(k, 0);
  sources_[k].listed.reset();
  sources_[k].state = Source::State::waiting;
  arrange();
}

// With two sources still unlisted, the headings are rows 0 and 1. Giving source 0 three tracks
// makes first and old_end both 1, inserts rows 1 to 3, and moves source 1's heading from 1 to 1 -
// 0 + 3 = 4. A focus on that heading moves along with it.
void TrackRows::replace_rows(std::size_t k, std::size_t tracks) {
  Source& source = sources_[k];
  const std::size_t first = first_track_row(source), old_end = first + source.tracks;
  const auto at = static_cast<std::ptrdiff_t>(first);
  chosen_.erase(chosen_.begin() + at, chosen_.begin() + static_cast<std::ptrdiff_t>(old_end));
  chosen_.insert(chosen_.begin() + at, tracks, true);
  selected_.erase(selected_.begin() + at, selected_.begin() + static_cast<std::ptrdiff_t>(old_end));
  selected_.insert(selected_.begin() + at, tracks, false);
  // The rows after them move by as many as they grow; one of them has the focus no longer.
  auto moved = [&](std::size_t row) { return row < first ? row : row - source.tracks + tracks; };
  if (focused_ && *focused_ >= first) {
    if (*focused_ < old_end) focused_.reset();
    else focused_ = moved(*focused_);
  }
  anchor_ = anchor_ >= first && anchor_ < old_end ? first : moved(anchor_);
  for (std::size_t later = k + 1; later < sources_.size(); ++later) {
    sources_[later].first_row = moved(sources_[later].first_row);
  }
  // Set last, because moved reads the old count through source for the focus, the anchor and the
  // later headings.
  source.tracks = tracks;
}

bool TrackRows::being_made(const std::string& typed) const {
  const Source* source = source_of(typed);
  return source && (source->state == Source::State::waiting || source->state == Source::State::listing);
}

bool TrackRows::lists(const std::string& typed) const {
  const Source* source = source_of(typed);
  return source && source->state == Source::State::listed && source->listed;
}

std::shared_ptr<const ListedSource> TrackRows::listed(const std::string& typed) const {
  return lists(typed) ? source_of(typed)->listed : nullptr;
}

// One flag for each track in source order, the heading left out; empty for a source that is not
// listed.
std::vector<bool> TrackRows::chosen(const std::string& typed) const {
  if (!lists(typed)) return {};
  const Source& source = *source_of(typed);
  const auto first = chosen_.begin() + static_cast<std::ptrdiff_t>(first_track_row(source));
  return std::vector<bool>(first, first + static_cast<std::ptrdiff_t>(source.tracks));
}

bool TrackRows::none_chosen(const std::string& typed) const {
  const std::vector<bool> rows = chosen(typed);
  return !rows.empty() && std::find(rows.begin(), rows.end(), true) == rows.end();
}

// With no track rows there is no unchosen one to find, so this is true, while none_chosen is
// false.
bool TrackRows::all_chosen(const std::string& typed) const {
  const std::vector<bool> rows = chosen(typed);
  return std::find(rows.begin(), rows.end(), false) == rows.end();
}

// False also while the source is not listed, so false alone does not mean that it can be split.
bool TrackRows::cannot_split(const std::string& typed) const {
  const std::shared_ptr<const ListedSource> source = listed(typed);
  return source && (source->error || source->tracks.size() < 2);
}

bool TrackRows::offers_salvage(const std::string& typed) const {
  const std::shared_ptr<const ListedSource> source = listed(typed);
  return source && source->error && !source->tracks.empty();
}

// Finds the first source that starts after the row and steps back one. With headings at rows 0 and
// 4, row 3 stops at source 1 and so belongs to source 0. There must be at least one source.
std::size_t TrackRows::source_at(std::size_t row) const {
  const auto after = std::upper_bound(sources_.begin(), sources_.end(), row,
                                      [](std::size_t r, const Source& s) { return r < s.first_row; });
  return static_cast<std::size_t>(after - sources_.begin()) - 1;
}

bool TrackRows::is_heading(std::size_t row) const { return several() && sources_[source_at(row)].first_row == row; }

// Only for track rows: a heading lies one before its first track, and the unsigned subtraction
// would wrap.
const ListedTrack& TrackRows::track_at(std::size_t row) const {
  const Source& source = sources_[source_at(row)];
  return source.listed->tracks[row - first_track_row(source)];
}

std::string TrackRows::name_shown(const Source& source, std::size_t track) const {
  if (pattern_ == split::usual_name_pattern) return source.listed->tracks[track].name;
  const std::string source_stem = split::file_stem(platform::path_to_utf8(platform::path_from_utf8(source.name).stem()));
  return file_name(*source.listed, track, pattern_, source_stem);
}

// None is tested first, so a source with zero tracks gives none rather than all.
TrackRows::Choice TrackRows::heading_choice(const Source& source) const {
  const auto first = chosen_.begin() + static_cast<std::ptrdiff_t>(first_track_row(source));
  const auto chosen = static_cast<std::size_t>(std::count(first, first + static_cast<std::ptrdiff_t>(source.tracks), true));
  return chosen == 0 ? Choice::none : chosen == source.tracks ? Choice::all : Choice::some;
}

std::size_t TrackRows::chosen_count() const {
  return static_cast<std::size_t>(std::count(chosen_.begin(), chosen_.end(), true));
}

// Searches from the front, since sorting can leave the row numbers out of order.
std::optional<std::size_t> TrackRows::index_shown(std::size_t row) const {
  const auto at = std::find(shown_.begin(), shown_.end(), row);
  if (at == shown_.end()) return std::nullopt;
  return static_cast<std::size_t>(at - shown_.begin());
}

std::vector<std::size_t> TrackRows::selected() const {
  std::vector<std::size_t> rows;
  for (std::size_t row = 0; row < selected_.size(); ++row) {
    if (selected_[row]) rows.push_back(row);
  }
  return rows;
}

void TrackRows::select(const std::vector<std::size_t>& rows) {
  selected_.assign(selected_.size(), false);
  for (std::size_t row : rows) selected_[row] = true;
}

// Takes positions in shown_, not row numbers, and includes both ends: from 4 to 2 selects the rows
// at positions 2, 3 and 4.
void TrackRows::select_shown(std::size_t from, std::size_t to) {
  select(std::vector<std::size_t>(shown_.begin() + static_cast<std::ptrdiff_t>(std::min(from, to)),
                                  shown_.begin() + static_cast<std::ptrdiff_t>(std::max(from, to)) + 1));
}

void TrackRows::select_at(std::size_t row, const std::string& how) {
  if (how == "range") {
    const std::optional<std::size_t> from = index_shown(anchor_), to = index_shown(row);
    // Returns before the anchor is set, so the next range starts from the same row. If either end
    // is hidden, the press selects this row alone.
    if (from && to) return select_shown(*from, *to);
  }
  if (how == "add") {
    selected_[row] = !selected_[row];
  } else {
    select({row});
  }
  anchor_ = row;
}

// Changes the selection and the anchor but not focused_; the row to focus is only returned.
std::optional<std::size_t> TrackRows::move_focus(const std::string& key, bool extend, std::size_t page) {
  if (shown_.empty()) return std::nullopt;
  const std::optional<std::size_t> at = focused_ ? index_shown(*focused_) : std::nullopt;
  const std::ptrdiff_t last = static_cast<std::ptrdiff_t>(shown_.size()) - 1;
  // Without a visible focus the index is -1, so Down lands on the first row.
  std::ptrdiff_t index = at ? static_cast<std::ptrdiff_t>(*at) : -1;
  const auto by = static_cast<std::ptrdiff_t>(page);
  if (key == "Up") index = index < 0 ? 0 : index - 1;
  else if (key == "Down") index = index + 1;
  else if (key == "Home") index = 0;
  else if (key == "End") index = last;
  else if (key == "Prior") index = index - by;
  else if (key == "Next") index = index < 0 ? by : index + by;
  // Stops at the ends instead of wrapping: with 10 rows shown, Next by 5 from index 7 gives 12,
  // which becomes 9.
  const auto target = static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(index, 0, last));
  if (extend && at) {
    const std::size_t from = index_shown(anchor_).value_or(*at);
    // A hidden anchor cannot start a range, so the focused row takes its place for this move and
    // later ones.
    if (!index_shown(anchor_)) anchor_ = *focused_;
    select_shown(from, target);
  } else {
    select({shown_[target]});
    anchor_ = shown_[target];
  }
  return shown_[target];
}

void TrackRows::select_all() { select(shown_); }

bool TrackRows::toggle_at(std::size_t row) {
  anchor_ = row;
  return toggle({row});
}

bool TrackRows::toggle_selected() {
  std::vector<std::size_t> rows = selected();
  if (rows.empty()) {
    // A focused row that the find hides is left alone.
    if (!focused_ || !index_shown(*focused_)) return false;
    rows.push_back(*focused_);
  }
  return toggle(rows);
}

bool TrackRows::toggle(const std::vector<std::size_t>& given) {
  std::vector<std::size_t> rows;  // a heading's are its source's tracks
  for (std::size_t row : given) {
    if (!is_heading(row)) {
      rows.push_back(row);
      continue;
    }
    const Source& source = sources_[source_at(row)];
    for (std::size_t i = 0; i < source.tracks; ++i) rows.push_back(first_track_row(source) + i);
  }
  if (rows.empty()) return false;
  // One unchosen row is enough to choose them all; only a fully chosen set is unchosen. The value
  // is settled before any row changes, so a track given both by itself and through its heading
  // does no harm.
  const bool chosen = std::any_of(rows.begin(), rows.end(), [this](std::size_t row) { return !chosen_[row]; });
  for (std::size_t row : rows) chosen_[row] = chosen;
  return true;
}

void TrackRows::choose_all(bool chosen) {
  // Headings stay false because chosen_count counts every flag; hidden rows keep their choice.
  for (std::size_t row : shown_) chosen_[row] = chosen && !is_heading(row);
}

void TrackRows::sort_by(const std::string& column) {
  // Compared before sort_column_ is replaced: a first "name" sorts ascending, a second descending,
  // and another column starts ascending again.
  sort_descending_ = column == sort_column_ && !sort_descending_;
  sort_column_ = column;
  arrange();
}

bool TrackRows::keep_found(const std::string& text) {
  const std::string found = folded(text);
  // Compared after folding, so going from "Tour" to "tour" rebuilds nothing.
  if (found == found_) return false;
  found_ = found;
  arrange();
  return true;
}

bool TrackRows::name_files(const std::string& pattern) {
  if (pattern == pattern_) return false;
  pattern_ = pattern;
  if (sort_column_ == "name") arrange();  // the names shown are those ordered
  return true;
}

bool TrackRows::matches(std::size_t row) const {
  if (found_.empty()) return true;
  const ListedTrack& track = track_at(row);
  return folded(track.name).find(found_) != std::string::npos || track.start_text().find(found_) != std::string::npos;
}

// Filters and sorts each source by itself, so tracks stay under their own heading. Toggling does
// not call this, so rows sorted by choice keep their places until the next call.
void TrackRows::arrange() {
  shown_.clear();
  for (const Source& source : sources_) {
    const std::size_t heading_at = shown_.size(), first = first_track_row(source);
    if (several()) shown_.push_back(source.first_row);
    for (std::size_t row = first; row < first + source.tracks; ++row) {
      if (matches(row)) shown_.push_back(row);
    }
    // A source none of whose tracks the find keeps has its heading hidden too.
    if (several() && !found_.empty() && shown_.size() == heading_at + 1) shown_.pop_back();
    const std::size_t first_shown = heading_at + (several() ? 1 : 0);
    // Also guards the use of listed below, which can be null for a source with no track rows.
    if (sort_column_.empty() || shown_.size() <= first_shown) continue;
    const std::vector<ListedTrack>& tracks = source.listed->tracks;
    std::vector<std::string> names;  // folded once, not at each comparison
    if (sort_column_ == "name") {
      for (std::size_t row = 0; row < tracks.size(); ++row) names.push_back(folded(name_shown(source, row)));
    }
    // Rows of equal value keep the order of the source, either way.
    auto before = [&](std::size_t a, std::size_t b) {
      // Chosen rows come first in ascending order. This compares flags by row number, so it must
      // precede the subtraction that turns rows into track indexes.
      if (sort_column_ == "chosen") return chosen_[a] > chosen_[b];
      a -= first;
      b -= first;
      if (sort_column_ == "name") return names[a] < names[b];
      if (sort_column_ == "start") return tracks[a].start_text() < tracks[b].start_text();
      if (sort_column_ == "points") return tracks[a].points < tracks[b].points;
      if (sort_column_ == "length") return tracks[a].length < tracks[b].length;
      return a < b;
    };
    // Descending swaps the arguments rather than reversing the result, which would turn rows of
    // equal value around. Sorting starts after the heading to keep it on top.
    std::stable_sort(shown_.begin() + static_cast<std::ptrdiff_t>(first_shown), shown_.end(),
                     [&](std::size_t a, std::size_t b) { return sort_descending_ ? before(b, a) : before(a, b); });
  }
  // A row the find hides is no longer selected: Space would change a choice unseen.
  std::vector<bool> kept(selected_.size(), false);
  for (std::size_t row : shown_) kept[row] = selected_[row];
  selected_ = std::move(kept);
}
