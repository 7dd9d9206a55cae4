// The list of the tracks of one source or several, from which a person chooses the ones to
// split. It is made beside the event loop, so the window answers all along. The tree holds
// only the rows in view, whatever the count of tracks, and scrolls by showing others in them.
// A run reads the source itself, and splits it only while it is the file listed.
//
// The rows are TrackRows'; with several sources, a source's heading shows its file's name,
// its count of tracks, and why it cannot be split where it cannot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/background_run.h"
#include "app/listed_tracks.h"
#include "app/track_picture.h"
#include "app/track_rows.h"
#include "tcl/tcl_interp.h"

class TrackList {
 public:
  // `frame` is the path of the labelled frame to build.
  TrackList(TclInterp& tcl, const std::string& frame);
  // A listing under way is given up, not waited for.
  ~TrackList() { give_up_listing(); }
  TrackList(const TrackList&) = delete;
  TrackList& operator=(const TrackList&) = delete;

  // Builds the frame, not yet shown; `shown` runs when it is shown or hidden, `changed`
  // whenever the rows or the choice change.
  void build(std::function<void(bool shown)> shown, std::function<void()> changed);
  // Lists the tracks of the sources that the texts `typed` mean (the entry's text, or each
  // file dropped or chosen), one after another, every row shown in the sources' order and
  // chosen; a listing under way is given up. No text hides the list, and so does a text that
  // means no file when it is the only one. The same texts are listed again only `again` (a
  // file chosen anew may have changed).
  void list(const std::vector<std::string>& typed, bool again);
  // Lists the source of `typed` anew (its file changed), the others kept as they are.
  void list_again(const std::string& typed);
  // The rows show the names that `pattern` gives their files, where it is not the usual
  // pattern, whose names are the tracks' own.
  void name_files(const std::string& pattern);
  // Lists the sources again where their tracks are to be cut otherwise: each row is a file.
  void cut_by(const split::TrackPieceChoice& pieces);
  const split::TrackPieceChoice& cut() const { return pieces_; }
  // Whether the list of `typed` is being made, or waits its turn to be.
  bool being_made(const std::string& typed) const { return rows_.being_made(typed); }
  // A run of a source reads all of it anyway: its listing is given up, and its rows are made
  // from the run's survey, should it come (take_list).
  void leave_to_run(const std::string& typed);
  void take_list(std::shared_ptr<const ListedSource> listed);
  // The run is over: a list still waiting for its survey is made on its own.
  void run_ended();
  // Whether the rows of the source that `typed` means are listed (other sources' may still
  // be coming).
  bool lists(const std::string& typed) const { return rows_.lists(typed); }
  // What the rows of `typed` come from (null unless lists() says so), and whether each of
  // its tracks is chosen.
  std::shared_ptr<const ListedSource> listed(const std::string& typed) const { return rows_.listed(typed); }
  std::vector<bool> chosen(const std::string& typed) const { return rows_.chosen(typed); }
  bool all_chosen(const std::string& typed) const { return rows_.all_chosen(typed); }
  // Whether the rows of `typed` have tracks, none of them chosen.
  bool none_chosen(const std::string& typed) const { return rows_.none_chosen(typed); }
  // Whether the rows of `typed` say that the source cannot be split (it cannot be read, it
  // has no track or one), and whether they are the whole tracks before a break that a
  // salvage saves.
  bool cannot_split(const std::string& typed) const { return rows_.cannot_split(typed); }
  bool offers_salvage(const std::string& typed) const { return rows_.offers_salvage(typed); }

  // The rows (by their place in the sequence, from 0) that the find keeps, in the order
  // shown; those selected, in the sequence's order; the focused one.
  const std::vector<std::size_t>& rows_shown() const { return rows_.shown(); }
  std::vector<std::size_t> rows_selected() const { return rows_.selected(); }
  std::optional<std::size_t> focused_row() const { return rows_.focused(); }
  // Scrolls the rows as little as shows `row` whole, and returns the tree's item that shows
  // it; none where the find hides it.
  std::optional<std::string> item_showing(std::size_t row);

  // What the mouse and the keys do. A press on a row's mark changes its choice (a heading's:
  // of all its source's tracks); elsewhere on a row it selects it (`how`: "only", "range"
  // from the anchor, "add" or take away).
  // Whether the press fell on a row.
  bool press_row_at(const std::string& x, const std::string& y, const std::string& how);
  // Moves the focus by a key (Up, Down, Home, End, Prior, Next), selecting the range from
  // the anchor to it when `extend`.
  void move_focus(const std::string& key, bool extend);
  // Changes the choice of the rows selected, or else of the focused row (a heading stands for
  // its source's tracks): all chosen, unless they were all chosen already.
  void toggle_selected_rows();
  void select_all_rows();
  // Chooses or unchooses every row shown.
  void choose_all(bool chosen);
  // Orders the rows by `column`, reversed when they were ordered by it already; each source's
  // tracks among themselves, under their heading.
  void sort_by(const std::string& column);
  // Shows only the rows whose name or start holds `text` (Latin letters in either case), and
  // the heading of each source with such a row; all when it is empty.
  void show_found(const std::string& text);

  // The button that saves the whole tracks of a broken source runs ::quillmere::save_whole_tracks.
  const std::string frame, tree, scroll, find_entry, status_label, all_btn, none_btn, salvage_btn, reason_label;
  // Beside the rows: the selected track drawn.
  TrackPicture picture;

 private:
  using Source = TrackRows::Source;

  // Stops waiting for the listing under way: it ends at its next buffer, or whenever a
  // source that stopped answering lets it, and what it finds is dropped.
  void give_up_listing();
  // Lists the first source waiting, unless one is being listed.
  void list_next();
  void show_status(const std::string& text);
  // Why the source cannot be split, beneath the rows; nothing hides it.
  void show_reason(const std::string& text);
  // Beneath the rows of several sources: why each of those that cannot be split cannot.
  void show_reasons();
  // Puts the rows of source `k`, just listed, under its heading, or says why it has none.
  void show_source(std::size_t k);
  // Shows the frame where it was gridded, or hides it.
  void show(bool shown);
  void show_sort_order();
  // Puts the rows from top_ on into the tree's items, with their choice, selection and focus,
  // and sets the scroll bar.
  void show_view();
  // Shows the rows' choice changed: in view, and counted.
  void show_choice();
  // The tree's values of a heading row.
  std::string heading_values(const Source& source) const;
  // Scrolls as a scroll bar's command asks ("moveto FRACTION", "scroll N units|pages").
  void scroll_view(const std::vector<std::string>& how);
  // The row that the tree's item `item` shows.
  std::optional<std::size_t> row_in(const std::string& item) const;
  // Moves the focus to `row`, in view, shown while the list has the keyboard.
  void focus_row(std::size_t row);
  void show_count();
  void picture_focused_row();
  bool several() const { return rows_.several(); }

  TclInterp& tcl_;
  std::function<void(bool shown)> shown_;
  std::function<void()> changed_;
  std::unique_ptr<BackgroundRun> listing_;
  TrackRows rows_;
  std::size_t top_ = 0;           // the index in the rows shown of the first row in view
  std::size_t rows_in_view_ = 1;  // whole rows the tree has room for
  std::size_t items_ = 0;         // in the tree: the rows in view, and one seen in part
  bool has_keyboard_ = false;
  split::TrackPieceChoice pieces_;  // how the rows' tracks are cut
  std::vector<TclCommand> commands_;
};
