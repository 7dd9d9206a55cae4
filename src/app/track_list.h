// The list of a source's tracks, from which a person chooses the ones to split. It is made
// beside the event loop, and filled into the window a slice at a time, so the window answers
// all along. A run reads the source itself, and splits it only while it is the file listed.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/background_run.h"
#include "app/track_picture.h"
#include "split/split_source.h"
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
  // Lists the tracks of the source that the entry's text `typed` means, every row chosen; a
  // listing under way is given up. A text that means no file hides the list. The same text
  // is listed again only `again` (a file chosen anew may have changed).
  void list(const std::string& typed, bool again);
  // Whether the list of `typed` is being made now.
  bool being_made(const std::string& typed) const { return listing_ && typed == typed_; }
  // A run of the source being listed reads all of it anyway: the listing is given up, and
  // the list is made from the run's survey, should it come (take_survey).
  void leave_to_run();
  void take_survey(std::shared_ptr<const split::SurveyedSource> surveyed);
  // The run is over: a list still waiting for its survey is made on its own.
  void run_ended();
  // Whether the rows are those of the source that `typed` means (some may still be coming).
  bool lists(const std::string& typed) const;
  // The survey the rows come from, and whether each row is chosen; only once lists() says so.
  std::shared_ptr<const split::SurveyedSource> surveyed() const { return surveyed_; }
  const std::vector<bool>& chosen() const { return chosen_; }
  // Whether the rows of `typed` have tracks, none of them chosen.
  bool none_chosen(const std::string& typed) const;
  bool all_chosen() const;
  // Whether the rows of `typed` say that the source cannot be split (it cannot be read, it
  // has no track or one), and whether they are the whole tracks before a break that a
  // salvage saves.
  bool cannot_split(const std::string& typed) const;
  bool offers_salvage(const std::string& typed) const;

  // What the mouse and the keys do: a click on a row, and Space, change its choice.
  void toggle_row_at(const std::string& x, const std::string& y);
  void toggle_focused_row();
  void choose_all(bool chosen);

  // The button that saves the whole tracks of a broken source runs ::quillmere::save_whole_tracks.
  const std::string frame, tree, status_label, all_btn, none_btn, salvage_btn, reason_label;
  // Beside the rows: the selected track drawn.
  TrackPicture picture;

 private:
  // Stops waiting for the listing under way: it ends at its next buffer, or whenever a
  // source that stopped answering lets it, and what it finds is dropped.
  void give_up_listing();
  void show_status(const std::string& text);
  // Why the source cannot be split, beneath the rows; nothing hides it.
  void show_reason(const std::string& text);
  // Fills the rows from surveyed_, or says why there are none.
  void show_survey();
  // Shows the frame where it was gridded, or hides it.
  void show(bool shown);
  // Changes the choice of the row with the tree item `item`, if it is one.
  void toggle(const std::string& item);
  void fill_slice();
  void show_row_choice(std::size_t row);
  void show_count();
  void picture_selected_row();

  TclInterp& tcl_;
  std::function<void(bool shown)> shown_;
  std::function<void()> changed_;
  std::unique_ptr<BackgroundRun> listing_;
  std::string typed_;   // the entry's text listed or being listed
  std::shared_ptr<const split::SurveyedSource> surveyed_;
  bool waiting_for_run_ = false;  // for the survey of a run, having left the listing to it
  std::vector<bool> chosen_;
  std::size_t rows_filled_ = 0;
  std::unique_ptr<TclTimer> fill_timer_;
  std::vector<TclCommand> commands_;
};
