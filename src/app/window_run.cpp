// The window's side of a run: what starts it, the events it sends as they are applied, how
// it is stopped or given up, and what the window says at its end.
#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "app/QuillmereApp.h"
#include "app/shown_outcome.h"
#include "app/source_folders.h"
#include "app/split_run.h"
#include "app/texts.h"
#include "platform/files.h"

namespace {

// How long a stopped run may take to hear the stop before the window stops waiting for it.
constexpr auto longest_wait_for_stop = std::chrono::milliseconds(1000);

// The runs whose end the window tells as an error.
bool ended_in_error(const ShownOutcome& shown) { return std::string_view(shown.icon) == "error"; }

}  // namespace

void QuillmereApp::move_to(RunState next) {
  if (next == RunState::asking) {
    asked_from_ = state_;
  } else if (state_ == RunState::asking && asked_from_ == RunState::checking && next == RunState::running) {
    // The run began under the question about closing: a no returns to it running.
    asked_from_ = next;
    return;
  }
  state_ = next;
}

bool QuillmereApp::run_holds_window() const {
  switch (state_) {
    case RunState::checking:
    case RunState::running:
    case RunState::stopping: return true;
    case RunState::asking: return asked_from_ != RunState::ending;  // about closing during the run
    case RunState::idle:
    case RunState::ending: break;
  }
  return false;
}

std::vector<std::string> QuillmereApp::sources() {
  std::vector<std::string> all = {tcl_.get_var(file_path_var)};
  if (all.front().empty()) return {};
  all.insert(all.end(), more_sources_.begin(), more_sources_.end());
  return all;
}

void QuillmereApp::start_split() {
  if (state_ == RunState::idle && !choices_are_good()) return;
  const std::vector<std::string> all = sources();
  if (all.size() > 1) {
    if (state_ != RunState::idle) return;
    // Each source in turn, but those whose tracks the person all unchose; a source that
    // cannot be split is run too, so that the log and the end say why.
    const bool one_folder = tcl_.get_var(one_folder_var) == "1";
    const std::vector<std::string> folders = source_folder_names(all);
    const std::string destination = tcl_.get_var(output_dir_var);
    queued_.clear();
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (track_list.none_chosen(all[i])) continue;
      queued_.push_back({all[i], destination, one_folder ? std::string() : folders[i]});
    }
    if (queued_.empty()) return;
    splitting_several_ = true;
    press_position_ = 0;
    press_sources_ = queued_.size();
    ended_sources_.clear();
    left_by_stop_ = 0;
    files_written_ = 0;
    progress_log.clear();
    return split_next_source();
  }
  const std::string typed_source = all.empty() ? std::string() : all.front();
  // Return in an entry while a run works, or with nothing chosen.
  if (state_ != RunState::idle || track_list.none_chosen(typed_source) || track_list.cannot_split(typed_source)) return;
  start_run(typed_source, tcl_.get_var(output_dir_var), chosen_choices(typed_source));
}

void QuillmereApp::split_next_source() {
  // A source's tracks are taken at its turn, as the list shows them then: the person may
  // choose among them while the sources before it are split.
  while (!queued_.empty() && track_list.none_chosen(queued_.front().typed)) {
    queued_.pop_front();
    --press_sources_;
  }
  if (!queued_.empty()) {
    QueuedSource next = std::move(queued_.front());
    queued_.pop_front();
    written_before_ = files_written_;
    ++press_position_;
    return start_run(next.typed, next.typed_folder, chosen_choices(next.typed), next.subfolder);
  }
  splitting_several_ = false;
  const ShownOutcome shown = shown_outcome(std::exchange(ended_sources_, {}), std::exchange(left_by_stop_, 0));
  show_progress(shown.bar, shown.progress);
  show_on_taskbar(ended_in_error(shown) ? platform::TaskbarState::error : platform::TaskbarState::none, std::nullopt);
  show_message(shown.icon, shown.title, shown.box);
  if (ended_in_error(shown)) show_on_taskbar(platform::TaskbarState::none, std::nullopt);
}

void QuillmereApp::save_whole_tracks() {
  const std::string typed_source = tcl_.get_var(file_path_var);
  if (state_ != RunState::idle || !track_list.offers_salvage(typed_source) || track_list.none_chosen(typed_source)) {
    return;
  }
  if (!choices_are_good()) return;
  split::SplitChoices choices = chosen_choices(typed_source);
  choices.salvage = true;
  start_run(typed_source, tcl_.get_var(output_dir_var), std::move(choices));
}

split::SplitChoices QuillmereApp::chosen_choices(const std::string& typed_source) {
  split::SplitChoices choices;
  choices.name_pattern = tcl_.get_var(name_pattern_var);
  choices.pieces = chosen_pieces().value_or(split::TrackPieceChoice{});
  if (track_list.lists(typed_source) && !track_list.all_chosen(typed_source)) {
    choose_rows(*track_list.listed(typed_source), track_list.chosen(typed_source), choices);
  }
  return choices;
}

void QuillmereApp::start_run(const std::string& typed_source, const std::string& typed_folder,
                             split::SplitChoices choices, const std::string& subfolder) {
  move_to(RunState::checking);
  set_running(true);
  try {
    perform_split(typed_source, typed_folder, std::move(choices), subfolder);
  } catch (const std::exception& e) {
    splitting_several_ = false;
    queued_.clear();
    move_to(RunState::idle);
    set_running(false);
    progress_log.append(texts::fatal_line(e.what()), "error");
    show_on_taskbar(platform::TaskbarState::error, std::nullopt);
    show_error(texts::fatal_box(e.what()));
    show_on_taskbar(platform::TaskbarState::none, std::nullopt);
  }
}

void QuillmereApp::perform_split(const std::string& typed_source, const std::string& typed_folder,
                                 split::SplitChoices choices, const std::string& subfolder) {
  if (run_) return;  // one run at a time
  if (!session_end_) session_end_ = std::make_unique<platform::SessionEnd>(tcl_.call({"wm", "frame", root}));
  SplitRequest request;
  request.typed_source = typed_source;
  request.typed_folder = typed_folder;
  request.subfolder = subfolder;
  request.registry = xml::prefix_registry();
  request.between_chunks = between_chunks_of_run;
  request.choices = std::move(choices);
  // The run splits only the file that the list was made from, where it is of the same
  // source; a list still being made is made from the run's survey instead.
  if (track_list.lists(typed_source)) {
    request.listed = track_list.listed(typed_source)->version;
  } else if (track_list.being_made(typed_source)) {
    track_list.leave_to_run(typed_source);
    request.choices.details = true;
    request.survey_for_list = true;
  }
  last_request_ = request;
  run_ = std::make_unique<BackgroundRun>(
      tcl_.main_thread_post(), [this](RunEvent& event) { apply_run_event(event); },
      [request = std::move(request)](const RunChannel& run) mutable { run_split(std::move(request), run); });
}

void QuillmereApp::apply_run_event(RunEvent& event) {
  using namespace run_events;
  std::visit(
      [this](auto& happened) {
        using Event = std::decay_t<decltype(happened)>;
        if constexpr (std::is_same_v<Event, Begun>) {
          if (state_ == RunState::checking || (state_ == RunState::asking && asked_from_ == RunState::checking)) {
            move_to(RunState::running);
          }
          // Several sources keep one log, from the press on; the results are in the destination.
          if (!splitting_several_) {
            progress_log.clear();
            written_before_ = 0;
          } else if (!ended_sources_.empty()) {
            progress_log.append("");  // a line between one source's lines and the next one's
          }
          progress_log.append(texts::run_begins);
          progress_log.append(texts::source_line(happened.source));
          progress_log.append(texts::folder_line(happened.folder));
          results_folder_ = platform::path_from_utf8(happened.folder);
          if (!last_request_.subfolder.empty()) results_folder_ = results_folder_.parent_path();
          files_written_ = splitting_several_ ? written_before_ : 0;
        } else if constexpr (std::is_same_v<Event, Line>) {
          progress_log.append(happened.text, happened.tag);
          files_written_ += happened.file_written;
        } else if constexpr (std::is_same_v<Event, ProgressMade>) {
          show_progress(happened.progress);
        } else if constexpr (std::is_same_v<Event, Listed>) {
          track_list.take_list(std::move(happened.source));
        } else if constexpr (std::is_same_v<Event, Outcome>) {
          files_written_ = written_before_ + happened.saved;  // a run that took its files back has none
          outcome_ = std::move(happened);
        } else if constexpr (std::is_same_v<Event, PrefixesLearned>) {
          xml::prefix_registry() = std::move(happened.registry);
        } else if constexpr (std::is_same_v<Event, Finished>) {
          run_over();
        }
      },
      event);
}

void QuillmereApp::stop_split() {
  if (state_ != RunState::checking && state_ != RunState::running) return;  // pressed once is enough
  move_to(RunState::stopping);
  run_->request_stop();
  tcl_.call({split_btn, "state", "disabled"});
  show_on_taskbar(platform::TaskbarState::paused, std::nullopt);
  // A read of a source on a share or a mount that stopped answering may never return to
  // hear the stop: the window does not wait for it longer than this.
  abandon_timer_ = tcl_.after(longest_wait_for_stop, [this] { abandon_run(); });
}

void QuillmereApp::abandon_run() {
  run_->abandon();
  outcome_ = run_events::Outcome(run_events::Outcome::Kind::not_waited_for);
  outcome_->saved = files_written_ - written_before_;
  progress_log.append(texts::stopped_line, "warning");
  run_over();
}

void QuillmereApp::run_over() {
  run_.reset();
  abandon_timer_.reset();
  if (state_ != RunState::asking) tell(end_run());
}

std::optional<ShownOutcome> QuillmereApp::end_run() {
  move_to(RunState::ending);
  set_running(false);
  track_list.run_ended();
  const std::optional<run_events::Outcome> outcome = std::exchange(outcome_, std::nullopt);
  const bool closing = std::exchange(close_with_run_, false);
  if (closing) {
    splitting_several_ = false;
    queued_.clear();
  }
  if (closing || !outcome) {
    show_on_taskbar(platform::TaskbarState::none, std::nullopt);
    move_to(RunState::idle);
    if (closing) tcl_.stop_event_loop();
    return std::nullopt;
  }
  ShownOutcome shown = shown_outcome(*outcome);
  show_progress(shown.bar, shown.progress);
  // A failure stays red on the task bar until its box is closed.
  show_on_taskbar(ended_in_error(shown) ? platform::TaskbarState::error : platform::TaskbarState::none, std::nullopt);
  if (outcome->kind == run_events::Outcome::Kind::changed_since_listed) track_list.list_again(last_request_.typed_source);
  if (splitting_several_) end_of_source(*outcome);
  move_to(outcome->kind == run_events::Outcome::Kind::broken_after_tracks ? RunState::asking : RunState::idle);
  return shown;
}

void QuillmereApp::tell(const std::optional<ShownOutcome>& shown) {
  if (!shown) return;
  if (state_ == RunState::idle) {
    if (splitting_several_) return split_next_source();
    show_message(shown->icon, shown->title, shown->box);
    if (ended_in_error(*shown)) show_on_taskbar(platform::TaskbarState::none, std::nullopt);
    return;
  }
  if (progress_log.has_waiting_lines()) progress_log.show_end();
  const bool yes = ask(shown->icon, shown->title, shown->box);
  if (state_ != RunState::asking) return;  // closing the window answered no
  if (!yes) {
    move_to(RunState::idle);
    if (splitting_several_) split_next_source();
    return;
  }
  // The salvage starts from the prefixes known before the broken run, as a run of the cut
  // source would.
  xml::prefix_registry() = last_request_.registry;
  split::SplitChoices choices = last_request_.choices;
  choices.salvage = true;
  start_run(last_request_.typed_source, last_request_.typed_folder, std::move(choices), last_request_.subfolder);
}

void QuillmereApp::end_of_source(const run_events::Outcome& outcome) {
  using Kind = run_events::Outcome::Kind;
  // Paths that are no good have no line of their own in a single run's log; here the box
  // comes only at the end, so the log says it.
  if (outcome.kind == Kind::refused) progress_log.append(outcome.reason, "error");
  // The whole tracks saved after the question stand for the broken source.
  if (!ended_sources_.empty() && ended_sources_.back().source == last_request_.typed_source &&
      ended_sources_.back().outcome.kind == Kind::broken_after_tracks) {
    ended_sources_.pop_back();
  }
  ended_sources_.push_back({last_request_.typed_source, outcome});
  // A stop ends the press, not only the source.
  if (outcome.kind == Kind::stopped || outcome.kind == Kind::stopped_while_checking ||
      outcome.kind == Kind::not_waited_for) {
    left_by_stop_ = queued_.size();
    queued_.clear();
  }
}

void QuillmereApp::set_running(bool running) {
  const char* state = running ? "disabled" : "!disabled";
  for (const std::string& widget :
       {file_entry, output_entry, browse_file_btn, browse_dir_btn, pieces_box, name_pattern_entry, name_fields_btn}) {
    tcl_.call({widget, "state", state});
  }
  const bool cut_at_pause = tcl_.call({pieces_box, "current"}) == "3";
  tcl_.call({pause_minutes_box, "state", !running && cut_at_pause ? "!disabled" : "disabled"});
  // The results can be opened once a run has written something.
  tcl_.call({open_folder_btn, "state", !running && files_written_ > 0 ? "!disabled" : "disabled"});
  tcl_.call({split_btn, "configure", "-command", running ? "::quillmere::stop_split" : "::quillmere::start_split"});
  label_button(split_btn, running ? texts::stop : texts::split);
  if (running) tcl_.call({split_btn, "state", "!disabled"});
  enable_split();
  if (running) show_progress(split::Progress{});
}

void QuillmereApp::enable_split() {
  const std::vector<std::string> all = sources();
  const std::string typed = all.empty() ? std::string() : all.front();
  const bool idle = !run_holds_window();
  tcl_.call({track_list.salvage_btn, "state",
             idle && all.size() == 1 && !track_list.none_chosen(typed) && track_list.offers_salvage(typed)
                 ? "!disabled"
                 : "disabled"});
  if (!idle) return;
  // With nothing typed the press says what is missing.
  const bool any_to_split = all.empty() || std::any_of(all.begin(), all.end(), [this](const std::string& source) {
                              return !track_list.none_chosen(source) && !track_list.cannot_split(source);
                            });
  tcl_.call({split_btn, "state", any_to_split ? "!disabled" : "disabled"});
}

void QuillmereApp::show_progress(const split::Progress& progress) {
  // The text says the bar's own figure, so the two never disagree.
  const int percent = static_cast<int>(100 * progress.share);
  std::string text;
  if (progress.saving) {
    text = texts::saving(percent, progress.done, progress.total);
  } else if (progress.total > 0) {
    text = texts::checking(percent);
  }
  // Of several sources, the row says which one runs, and the task bar how far they all are.
  int all_percent = percent;
  if (splitting_several_) {
    if (!text.empty()) text = texts::source_progress(press_position_, press_sources_, text);
    all_percent = static_cast<int>(100 * (static_cast<double>(press_position_ - 1) + progress.share) /
                                   static_cast<double>(press_sources_));
  }
  show_progress(percent, text);
  const bool stopping =
      state_ == RunState::stopping || (state_ == RunState::asking && asked_from_ == RunState::stopping);
  show_on_taskbar(stopping ? platform::TaskbarState::paused : platform::TaskbarState::normal, all_percent);
}

void QuillmereApp::show_progress(std::optional<int> bar, const std::string& text) {
  if (bar) tcl_.call({progress_bar, "configure", "-value", std::to_string(*bar)});
  tcl_.call({progress_label, "configure", "-text", text});
}
