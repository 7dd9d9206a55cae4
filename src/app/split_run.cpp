#include "app/split_run.h"

#include <chrono>

#include <string_view>

#include "platform/errors.h"
#include "platform/files.h"
#include "split/file_names.h"
#include "split/split_source.h"
#include "text/text.h"
#include "app/texts.h"

namespace {

using namespace run_events;

// A path as people paste it: trimmed, and without the double quotes that Windows puts
// around a path it copies (no Windows file name can hold one).
std::string pasted_path(const std::string& typed) {
  std::string_view path = text::trim_white_space(typed);
  if (path.size() >= 2 && path.front() == '"' && path.back() == '"') {
    path = text::trim_white_space(path.substr(1, path.size() - 2));
  }
  return std::string(path);
}

// What the source's character encoding has to do with a read failure; empty where nothing.
std::string encoding_sentence(const xml::ReadError& error) {
  switch (error.cause()) {
    case xml::ReadError::Cause::unknown_encoding: return texts::unknown_encoding(error.encoding());
    case xml::ReadError::Cause::not_utf8: return texts::maybe_not_utf8;
    case xml::ReadError::Cause::other:
    case xml::ReadError::Cause::not_regular_file: break;
  }
  return {};
}

// A read failure as the person is told it: the reader's message and where the document
// breaks, the platform's description, or this program's where they have none.
std::string read_error_text(const xml::ReadError& error) {
  if (error.cause() == xml::ReadError::Cause::not_regular_file) return texts::not_regular_file;
  if (error.position().line == 0) return error.what();
  return texts::broken_at(error.what(), error.position().line, error.position().column);
}

constexpr auto shortest_progress_interval = std::chrono::milliseconds(25);

// What the split reports, as events for the window.
class Report final : public split::SplitListener {
 public:
  Report(const RunChannel& run, std::function<void(const RunChannel&, bool)> between_chunks)
      : run_(run), between_chunks_(std::move(between_chunks)) {}

  void log(std::string text, const char* tag = "info") { run_.post(Line{std::move(text), tag}); }
  void end(const char* icon, const char* title, std::string text, std::string progress, std::string bar = "",
           std::size_t salvageable = 0) {
    run_.post(Ended{icon, title, std::move(text), std::move(progress), std::move(bar), saved_, total_, salvageable,
                    salvaged_});
  }

  void namespace_warning(const split::NamespaceWarning& warning) override {
    log(texts::namespace_warning(warning.unrecorded_prefix ? texts::prefix_not_recorded(*warning.unrecorded_prefix)
                                                           : read_error_text(*warning.read_failure)),
        "warning");
  }
  void read_failed(const xml::ReadError& error, std::size_t salvageable) override {
    const std::string sentence = encoding_sentence(error);
    const std::string reason = read_error_text(error);
    log(texts::read_failed_line(reason, sentence), "error");
    if (salvageable > 0) {
      const std::string where = texts::break_position(error.position().line, error.position().column);
      return end("warning", texts::warning_title, texts::salvage_question(where, salvageable, reason), texts::unreadable,
                 "0", salvageable);
    }
    end("error", texts::error_title, texts::read_failed_box(reason, sentence),
        texts::unreadable, "0");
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
      end("warning", texts::warning_title, texts::no_track_box, texts::no_track, "100");
    } else if (found == 1) {
      log(texts::one_track_line, "warning");
      end("info", texts::notice_title, texts::one_track_box, texts::one_track, "100");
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
  void surveyed(split::SurveyedSource&& survey) override {
    if (hand_survey_over_) {
      run_.post(Surveyed{std::make_shared<const split::SurveyedSource>(std::move(survey))});
    }
  }
  // The survey goes to a list of tracks that waits for it.
  void hand_survey_over() { hand_survey_over_ = true; }

  // The summary of a run that copied its tracks: a failure is not reported as success.
  void summarise() {
    if (!copying_) return;
    const char* tag = saved_ == total_ ? "success" : saved_ > 0 ? "warning" : "error";
    log(texts::run_done_line(saved_, total_), tag);
    if (saved_ == total_) {
      end("info", texts::done_title, texts::all_saved_box(saved_, total_), texts::finished(saved_, total_), "100");
    } else if (saved_ > 0) {
      end("warning", texts::done_title, texts::some_saved_box(saved_, total_), texts::finished(saved_, total_), "100");
    } else {
      end("error", texts::error_title, texts::none_saved_box(saved_, total_), texts::finished(saved_, total_), "100");
    }
  }
  // A stop during the check has no tracks to count yet: it says so, not "전체: 0".
  void stopped() {
    log(texts::stopped_line, "warning");
    if (copying_) {
      end("warning", texts::stopped_title, texts::stopped_box(saved_, total_), texts::stopped(saved_, total_));
    } else {
      end("warning", texts::stopped_title, texts::stopped_while_checking_box, texts::stopped_while_checking);
    }
  }
  // Paths that are no good: the box alone, the log as it was.
  void refuse(const std::string& refusal) { end("error", texts::error_title, refusal, "", "0"); }
  void failed(const std::string& error) {
    log(texts::fatal_line(error), "error");
    end("error", texts::error_title, texts::fatal_box(error), texts::failed);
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
    Ended ended{"warning", texts::warning_title, texts::changed_since_listed_box, texts::not_split, "0"};
    ended.list_again = true;
    run_.post(std::move(ended));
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
};

}  // namespace

std::string meant_path(const std::string& typed) {
  if (!typed.empty() && platform::exists(platform::path_from_utf8(typed))) return typed;
  return pasted_path(typed);
}

CheckedPaths check_paths(const std::string& typed_source, const std::string& typed_folder, bool as_given) {
  auto meant = [as_given](const std::string& typed) { return as_given ? typed : meant_path(typed); };
  CheckedPaths checked;
  checked.source = meant(typed_source);
  if (checked.source.empty()) {
    checked.refusal = texts::no_source;
  } else if (!platform::exists(platform::path_from_utf8(checked.source))) {
    checked.refusal = texts::source_missing(checked.source);
  } else if ((checked.folder = meant(typed_folder)).empty()) {
    checked.refusal = texts::no_folder;
  } else if (const auto folder = platform::path_from_utf8(checked.folder); !platform::exists(folder)) {
    if (const std::error_code error = platform::create_folders(folder)) {
      checked.refusal = texts::folder_not_made(platform::error_text(error));
    }
  }
  return checked;
}

void run_split(SplitRequest request, const RunChannel& run) {
  Report report(run, std::move(request.between_chunks));
  const CheckedPaths paths = check_paths(request.typed_source, request.typed_folder, request.paths_as_given);
  if (run.stop_requested()) return report.stopped();  // stopped while a path was looked up
  if (!paths.refusal.empty()) return report.refuse(paths.refusal);
  run.post(Begun{paths.source, paths.folder});
  if (request.survey_for_list) report.hand_survey_over();
  try {
    split::split_source(platform::path_from_utf8(paths.source), platform::path_from_utf8(paths.folder),
                        request.registry, split::file_stem, report, request.choices, split::WayAsked::chosen,
                        request.listed.get());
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
  run.post(PrefixesLearned{std::move(request.registry)});
}
