#include "app/split_run.h"

#include <chrono>
#include <filesystem>
#include <system_error>

#include "app/read_failure_text.h"
#include "app/texts.h"
#include "app/typed_paths.h"
#include "platform/files.h"
#include "split/file_names.h"
#include "split/split_source.h"

namespace {

using namespace run_events;

constexpr auto shortest_progress_interval = std::chrono::milliseconds(25);

// What the split reports, as events for the window.
class Report final : public split::SplitListener {
 public:
  Report(const RunChannel& run, std::function<void(const RunChannel&, bool)> between_chunks)
      : run_(run), between_chunks_(std::move(between_chunks)) {}

  void log(std::string text, const char* tag = "info") { run_.post(Line{std::move(text), tag}); }
  // How the run ended, with the counts it has come to.
  void end(Outcome outcome) {
    outcome.saved = saved_;
    outcome.total = total_;
    outcome.salvaged = salvaged_;
    run_.post(std::move(outcome));
  }

  void namespace_warning(const split::NamespaceWarning& warning) override {
    log(texts::namespace_warning(warning.unrecorded_prefix ? texts::prefix_not_recorded(*warning.unrecorded_prefix)
                                                           : read_error_text(*warning.read_failure)),
        "warning");
  }
  void read_failed(const xml::ReadError& error, std::size_t salvageable) override {
    const std::string sentence = cause_sentence(error);
    const std::string reason = read_error_text(error);
    log(texts::read_failed_line(reason, sentence), "error");
    Outcome outcome(salvageable > 0 ? Outcome::Kind::broken_after_tracks : Outcome::Kind::unreadable, reason);
    outcome.encoding_note = sentence;
    outcome.broken_at = error.position();
    outcome.salvageable = salvageable;
    end(std::move(outcome));
  }
  void salvaging(const xml::ReadError& error, std::size_t tracks) override {
    salvaged_ = true;
    log(texts::salvaging_line(texts::break_position(error.position().line, error.position().column), tracks),
        "warning");
  }
  void tracks_counted(std::size_t found, std::size_t chosen) override {
    total_ = chosen;
    if (found == 0) {
      log(texts::no_track_line, "error");
      end(Outcome(Outcome::Kind::no_track));
    } else if (found == 1) {
      log(texts::one_track_line, "warning");
      end(Outcome(Outcome::Kind::one_track));
    } else {
      log(texts::tracks_found(found));
      copying_ = true;
    }
  }
  void track_done(const split::TrackResult& result) override {
    if (result.error) {
      log(texts::file_failed(result.filename, *result.error), "error");
    } else {
      run_.post(Line{texts::file_saved(result.filename), "success", true});
      ++saved_;
    }
  }
  // The window shows each change of phase and the end of each, and otherwise a step of a
  // per-mille at most this often: more would cost the run more than a person can see.
  void progress(const split::Progress& progress) override {
    const int step = static_cast<int>(1000 * progress.share);
    const auto now = std::chrono::steady_clock::now();
    const bool phase_changes = progress.saving != last_saving_ || progress.done == progress.total;
    if (!phase_changes && (step == last_step_ || now - last_posted_ < shortest_progress_interval)) return;
    last_step_ = step;
    last_saving_ = progress.saving;
    last_posted_ = now;
    run_.post(ProgressMade{progress});
  }
  void between_chunks() override {
    if (between_chunks_) between_chunks_(run_, copying_);
  }
  bool stop_requested() const override { return run_.stop_requested(); }
  std::size_t saved() const { return saved_; }
  void surveyed(split::SurveyedSource&& survey) override {
    if (hand_survey_over_) survey_ = std::move(survey);
  }
  // The survey goes to a list of tracks that waits for it,
  void hand_survey_over() { hand_survey_over_ = true; }
  // once the split has let go of all else it held: what the list keeps is made beside it.
  void hand_list_over() {
    if (!survey_) return;
    run_.post(Listed{std::make_shared<const ListedSource>(listed_source(std::move(*survey_)))});
    survey_.reset();
  }

  // The summary of a run that copied its tracks: a failure is not reported as success.
  void summarise() {
    if (!copying_) return;
    const char* tag = saved_ == total_ ? "success" : saved_ > 0 ? "warning" : "error";
    log(texts::run_done_line(saved_, total_), tag);
    end(Outcome(Outcome::Kind::copied));
  }
  // A stop during the check has no tracks to count yet: it says so, not "전체: 0".
  void stopped() {
    log(texts::stopped_line, "warning");
    end(Outcome(copying_ ? Outcome::Kind::stopped : Outcome::Kind::stopped_while_checking));
  }
  // Paths that are no good: the box alone, the log as it was.
  void refuse(const std::string& refusal) { end(Outcome(Outcome::Kind::refused, refusal)); }
  void failed(const std::string& error) {
    log(texts::fatal_line(error), "error");
    end(Outcome(Outcome::Kind::failed, error));
  }
  // The source changed during the run, which removed every file it had named.
  void source_changed() {
    if (saved_ > 0) log(texts::files_removed_for_change(saved_), "warning");
    saved_ = 0;
    failed(texts::source_changed);
  }
  // The source is not the file its tracks were chosen from: nothing was written, and the
  // list is made anew.
  void listed_source_changed() {
    log(texts::changed_since_listed_line, "error");
    end(Outcome(Outcome::Kind::changed_since_listed));
  }

 private:
  const RunChannel& run_;
  std::function<void(const RunChannel&, bool)> between_chunks_;
  std::size_t total_ = 0, saved_ = 0;
  bool copying_ = false;
  bool salvaged_ = false;
  int last_step_ = -1;
  bool last_saving_ = false;
  std::chrono::steady_clock::time_point last_posted_{};
  bool hand_survey_over_ = false;
  std::optional<split::SurveyedSource> survey_;  // for the list, once the split is over
};

}  // namespace

void run_split(SplitRequest request, const RunChannel& run) {
  Report report(run, std::move(request.between_chunks));
  const CheckedPaths paths = check_paths(request.typed_source, request.typed_folder, request.paths_as_given, request.subfolder);
  if (run.stop_requested()) return report.stopped();  // stopped while a path was looked up
  if (!paths.refusal.empty()) return report.refuse(paths.refusal);
  run.post(Begun{paths.source, paths.folder});
  if (request.survey_for_list) report.hand_survey_over();
  try {
    split::split_source(platform::path_from_utf8(paths.source), platform::path_from_utf8(paths.folder),
                        request.registry, split::file_stem, report, request.choices, split::WayAsked::chosen,
                        request.listed);
    report.summarise();
  } catch (const split::Stopped&) {
    report.stopped();
  } catch (const split::SourceChanged&) {
    report.source_changed();
  } catch (const split::ListedSourceChanged&) {
    report.listed_source_changed();
  } catch (const xml::ReadError& e) {  // the copy's read failed where the survey's did not
    report.failed(read_error_text(e));
  } catch (const std::exception& e) {
    report.failed(e.what());
  } catch (...) {
    report.failed(texts::unknown_failure);
  }
  // A source's own folder, made for this run, does not stay behind empty when the source
  // gave no file; what anyone else put in it meanwhile keeps it.
  if (!request.subfolder.empty() && paths.folder_made && report.saved() == 0) {
    std::error_code kept;
    std::filesystem::remove(platform::path_from_utf8(paths.folder), kept);
  }
  report.hand_list_over();
  run.post(PrefixesLearned{std::move(request.registry)});
}
