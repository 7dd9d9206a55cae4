// The rows of the list of tracks, apart from any window: which sources they come from, which
// of them are chosen, selected and focused, and which the find keeps in which order.
//
// The rows are one sequence. With one source, row i is its track i. With several, each
// source has a heading row (its file's name), followed by its tracks: source k's heading is
// the row after source k-1's last track. What each row holds is a plain vector over the
// sequence, so that 100,000 rows cost a few bits each beside their tracks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/listed_tracks.h"

class TrackRows {
 public:
  struct Source {
    std::string typed;
    std::string name;  // its file's, as its heading shows it
    enum class State { waiting, listing, left_to_run, listed } state = State::waiting;
    std::shared_ptr<const ListedSource> listed;  // null where no file opens
    std::size_t first_row = 0;  // its heading's with several sources, else its first track's
    std::size_t tracks = 0;     // the rows of its tracks
    std::uint64_t points = 0;   // over its tracks, as its heading shows them
    double length = 0;
  };
  // How many of a source's tracks are chosen, as its heading's mark shows it.
  enum class Choice { none, some, all };

  // No source, no row; the order is the sources' own again, the find left as it is.
  void clear();
  // Adds the sources `typed`, none listed yet; with several, their headings stand from the
  // start, unchosen, each source's rows coming under its own.
  void add_sources(const std::vector<std::string>& typed);
  const std::vector<Source>& sources() const { return sources_; }
  bool several() const { return sources_.size() > 1; }
  // The source that `typed` means, of those listed.
  std::optional<std::size_t> source_index(const std::string& typed) const;
  // The first source in `state`, if any.
  std::optional<std::size_t> first_in(Source::State state) const;
  // What the listing learns of source `k`.
  void set_state(std::size_t k, Source::State state);
  void set_listed(std::size_t k, std::shared_ptr<const ListedSource> listed);
  // Puts the tracks of source `k`, just listed, in place of its rows, all chosen. With one
  // source, one that names no file or cannot be read at all has no rows and nothing listed:
  // false.
  bool take_rows(std::size_t k);
  // Takes source `k`'s rows away, to be listed anew.
  void forget_rows(std::size_t k);

  // Of the source that `typed` means: whether its rows are being made or wait their turn to
  // be; whether they are listed, and what from (null unless so); whether each of its tracks
  // is chosen, all are, or none of some; whether it cannot be split; whether it offers a
  // salvage of its whole tracks.
  bool being_made(const std::string& typed) const;
  bool lists(const std::string& typed) const;
  std::shared_ptr<const ListedSource> listed(const std::string& typed) const;
  std::vector<bool> chosen(const std::string& typed) const;
  bool all_chosen(const std::string& typed) const;
  bool none_chosen(const std::string& typed) const;
  bool cannot_split(const std::string& typed) const;
  bool offers_salvage(const std::string& typed) const;

  // The source that `row` belongs to; whether it is a heading; the track it shows, of a row
  // that is none; the first row of a source's tracks.
  std::size_t source_at(std::size_t row) const;
  bool is_heading(std::size_t row) const;
  const ListedTrack& track_at(std::size_t row) const;
  std::size_t first_track_row(const Source& source) const { return source.first_row + (several() ? 1 : 0); }
  // What the name column shows of `source`'s track `track`: its name, or its file's.
  std::string name_shown(const Source& source, std::size_t track) const;
  bool is_chosen(std::size_t row) const { return chosen_[row]; }
  Choice heading_choice(const Source& source) const;
  // Over all sources: their tracks, and those chosen.
  std::size_t track_count() const { return chosen_.size() - (several() ? sources_.size() : 0); }
  std::size_t chosen_count() const;

  // The rows the find keeps, as they stand in the list; the index among them of `row`.
  const std::vector<std::size_t>& shown() const { return shown_; }
  std::optional<std::size_t> index_shown(std::size_t row) const;
  bool is_selected(std::size_t row) const { return selected_[row]; }
  std::vector<std::size_t> selected() const;
  std::optional<std::size_t> focused() const { return focused_; }
  void focus(std::size_t row) { focused_ = row; }

  // Selects at `row` as a press does (`how`: "only", "range" from the anchor, "add" or take
  // away), and makes it the anchor unless a range is selected from it.
  void select_at(std::size_t row, const std::string& how);
  // Where a key (Up, Down, Home, End, Prior, Next) moves the focus, `page` rows at a time,
  // selecting the range from the anchor to there when `extend`, or else that row alone; none
  // where no row is shown.
  std::optional<std::size_t> move_focus(const std::string& key, bool extend, std::size_t page);
  void select_all();
  // Makes `row` the anchor and changes its choice.
  bool toggle_at(std::size_t row);
  // Changes the choice of the rows selected, or else of the focused row; whether any changed.
  bool toggle_selected();
  // Chooses or unchooses every row shown.
  void choose_all(bool chosen);

  // Orders the rows by `column`, reversed when they were ordered by it already; none: by
  // position.
  void sort_by(const std::string& column);
  const std::string& sort_column() const { return sort_column_; }
  bool sort_descending() const { return sort_descending_; }
  // Keeps only the rows whose name or start holds `text` (Latin letters in either case), and
  // the heading of each source with such a row; all when it is empty. Whether it changed.
  bool keep_found(const std::string& text);
  // Names the rows' files by `pattern`; whether it changed.
  bool name_files(const std::string& pattern);
  const std::string& pattern() const { return pattern_; }
  // Keeps the rows that match the find, in the order chosen; a row the find hides is no longer
  // selected.
  void arrange();

 private:
  const Source* source_of(const std::string& typed) const;
  // Puts `tracks` rows, all chosen, in place of source `k`'s.
  void replace_rows(std::size_t k, std::size_t tracks);
  // Changes the choice of `rows` (a heading stands for its source's tracks): all chosen,
  // unless they were all chosen already. Whether there was any to change.
  bool toggle(const std::vector<std::size_t>& rows);
  void select(const std::vector<std::size_t>& rows);
  // Selects the rows shown from index `from` to index `to`, either way.
  void select_shown(std::size_t from, std::size_t to);
  bool matches(std::size_t row) const;

  std::vector<Source> sources_;  // in the order given
  std::vector<bool> chosen_;     // a heading's is false
  std::vector<bool> selected_;
  std::vector<std::size_t> shown_;
  std::optional<std::size_t> focused_;
  std::size_t anchor_ = 0;  // where a range selected from the keys or a Shift click starts
  std::string found_;       // what the find holds, lower case
  std::string sort_column_;
  bool sort_descending_ = false;
  std::string pattern_ = "{name}";  // of the files' names the rows show
};
