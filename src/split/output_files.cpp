#include "split/output_files.h"

#include <algorithm>

#include "platform/errors.h"
#include "split/run_names.h"
#include "split/run_sweep.h"

namespace split {
namespace {

// `folder`, once what runs that ended there left is gone: this run's file is made after.
const platform::Folder& swept(const platform::Folder& folder) {
  sweep_ended_runs(folder);
  return folder;
}

}  // namespace

OutputFolder::OutputFolder(const std::filesystem::path& folder)
    : folder_(folder), run_name_(random_run_name()), run_file_(swept(folder_), run_name_),
      claims_(folder_, run_file_), names_(folder_, claims_) {}

void OutputFolder::start_workers(const SplitThreads& threads) {
  // The readers beside the calling thread, and one more for the flushes where they may be
  // early: a flush never waits for a reader to end.
  workers_ = std::make_unique<WorkerPool>(threads.readers - 1 + (threads.flusher ? 1 : 0));
  if (threads.flusher) flusher_ = std::make_unique<EarlyFlusher>(folder_, *workers_);
}

void OutputFolder::flush_early(const OutputFile& file) {
  if (flusher_) flusher_->flush(file);
}

std::optional<std::error_code> OutputFolder::flushed_early(const OutputFile& file) const {
  return flusher_ ? flusher_->flushed(file) : std::nullopt;
}

TrackOutput OutputFolder::create_temporary() {
  for (;;) {
    const unsigned long number = temporaries_++;
    std::error_code error;
    if (std::unique_ptr<platform::NewFile> file =
            folder_.create_new_file(temporary_file_name(run_name_, number), error, true)) {
      return {std::make_unique<OutputFile>(folder_, std::move(file), run_name_, number), std::nullopt};
    }
    if (!platform::name_taken(error)) return {nullptr, platform::error_text(error)};
  }
}

std::vector<TrackResult> OutputFolder::give_names(std::vector<FinishedTrack> batch) {
  if (flusher_) flusher_->stop();
  std::vector<std::string> temporaries;
  for (const FinishedTrack& finished : batch) {
    if (finished.output.file && !flushed_early(*finished.output.file)) {
      temporaries.push_back(finished.output.file->temporary_name());
    }
  }
  const std::vector<std::error_code> flushed = folder_.flush_files(temporaries);
  std::vector<TrackResult> results;
  auto flush_error = flushed.begin();
  for (FinishedTrack& finished : batch) {
    TrackOutput& output = finished.output;
    std::error_code error;
    if (output.file) {
      const std::optional<std::error_code> early = flushed_early(*output.file);
      error = early ? *early : *flush_error++;
    }
    if (error) {
      output.error = platform::error_text(error);
      output.file.reset();  // what the disk did not take is no track's file
    }
    results.push_back(names_.give(std::move(output), std::move(finished.stem)));
  }
  return results;
}

void OutputFolder::keep_names(std::vector<TrackResult>& results) {
  const bool named = std::any_of(results.begin(), results.end(), [](const TrackResult& r) { return !r.error; });
  // A name the disk does not keep would leave the file behind it nameless after a power cut.
  std::error_code error = named ? folder_.flush() : std::error_code();
  const std::error_code recorded = claims_.settle(!error);
  if (!error) error = recorded;
  if (error) {
    for (TrackResult& result : results) {
      if (!result.error) result.error = platform::error_text(error);
    }
  }
}

void OutputFolder::remove_named(const std::vector<std::string>& names) {
  for (const std::string& name : names) folder_.remove(name);
  if (!names.empty()) folder_.flush();
}

}  // namespace split
