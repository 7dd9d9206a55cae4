#include "split/output_files.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <set>
#include <string_view>
#include <system_error>

#include "platform/errors.h"
#include "split/file_names.h"

namespace split {
namespace {

std::string candidate(const std::string& stem, unsigned long suffix) {
  return suffix == 0 ? stem + ".gpx" : stem + "_" + std::to_string(suffix) + ".gpx";
}

constexpr std::string_view run_name_start = ".quillmere-", run_file_end = ".run", temporary_end = ".part";
constexpr std::size_t random_digits = 16;
// The least time between two flushes beside a copy.
constexpr auto early_flush_interval = std::chrono::milliseconds(100);

bool starts_with(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }
bool ends_with(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// ".quillmere-" and 16 random hex digits: no two runs share a name, and no track's file
// name can start with a dot.
std::string random_run_name() {
  std::random_device device;
  const unsigned long long random = (static_cast<unsigned long long>(device()) << 32) | device();
  char text[32];
  std::snprintf(text, sizeof text, "%.*s%016llx", static_cast<int>(run_name_start.size()), run_name_start.data(), random);
  return text;
}

bool is_run_file(std::string_view name) {
  if (name.size() != run_name_start.size() + random_digits + run_file_end.size()) return false;
  if (!starts_with(name, run_name_start) || !ends_with(name, run_file_end)) return false;
  const std::string_view digits = name.substr(run_name_start.size(), random_digits);
  return digits.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// A run file's lines: "+X.gpx" as a reservation is about to be made, "-X.gpx" when
// another's file turned out to have the name first. Only names a track's file can have
// count: a run file is no reason to reach outside its folder.
std::set<std::string> reservations_in(const std::string& run_file) {
  std::set<std::string> reserved;
  std::size_t start = 0;
  for (std::size_t end; (end = run_file.find('\n', start)) != std::string::npos; start = end + 1) {
    if (end == start) continue;
    const std::string name = run_file.substr(start + 1, end - start - 1);
    if (!ends_with(name, ".gpx") || name.front() == '.' || name.find_first_of("/\\:") != std::string::npos) continue;
    if (run_file[start] == '+') reserved.insert(name);
    if (run_file[start] == '-') reserved.erase(name);
  }
  return reserved;
}

// What runs left that ended without cleaning up: a run file whose lock can be taken has no
// live run behind it. Its temporaries go, and its reservations that are still empty.
// Anything of a run that lives, or whose life cannot be told, stays, and so do temporaries
// without a run file, which no run of this kind can have left.
void sweep_ended_runs(const platform::Folder& folder) {
  const std::vector<std::string> entries = folder.entries();
  for (const std::string& entry : entries) {
    if (!is_run_file(entry)) continue;
    const std::unique_ptr<platform::LockedFile> run = folder.lock_file(entry);
    if (!run) continue;
    const std::string temporary_start = entry.substr(0, entry.size() - run_file_end.size()) + "-";
    for (const std::string& other : entries) {
      if (starts_with(other, temporary_start) && ends_with(other, temporary_end)) folder.remove(other);
    }
    for (const std::string& reserved : reservations_in(run->content())) {
      if (folder.holds_empty_file(reserved)) folder.remove(reserved);
    }
    run->remove();
  }
}

// The name of a run's temporary file number `number`.
std::string temporary_file_name(const std::string& run_name, unsigned long number) {
  return run_name + "-" + std::to_string(number) + std::string(temporary_end);
}

}  // namespace

OutputFile::OutputFile(const platform::Folder& folder, std::unique_ptr<platform::NewFile> file,
                       const std::string& run_name, unsigned long number)
    : folder_(folder), file_(std::move(file)), run_name_(run_name), number_(number),
      listed_(folder, temporary_file_name(run_name, number)) {}

std::string OutputFile::temporary_name() const { return temporary_file_name(run_name_, number_); }

OutputFile::~OutputFile() {
  file_.reset();
  if (!named_) folder_.remove(temporary_name());
}

void OutputFile::write(std::string_view bytes) {
  if (!error_) error_ = file_->write(bytes);
  size_ += bytes.size();
}

std::optional<std::string> OutputFile::finish() {
  const std::error_code closed = file_->close();
  file_.reset();
  if (!error_) error_ = closed;
  if (error_) return platform::error_text(error_);
  return std::nullopt;
}

OutputFolder::OutputFolder(const std::filesystem::path& folder) : folder_(folder), run_name_(random_run_name()) {
  sweep_ended_runs(folder_);
  const std::string run_file_name = run_name_ + std::string(run_file_end);
  run_file_ = folder_.create_locked_file(run_file_name, run_file_error_);
  if (run_file_) run_file_listed_ = std::make_unique<platform::LiveTemporary>(folder_, run_file_name);
}

OutputFolder::~OutputFolder() {
  stop_flushing_early();
  if (run_file_) run_file_->remove();
}

void OutputFolder::flush_none_early() {
  std::lock_guard<std::mutex> lock(early_mutex_);
  early_flushing_ends_ = true;
}

void OutputFolder::flush_early(const OutputFile& file) {
  std::lock_guard<std::mutex> lock(early_mutex_);
  if (early_flushing_ends_) return;
  if (!early_flusher_.joinable()) {
    try {
      early_flusher_ = std::thread([this] { flush_waiting_early(); });
    } catch (const std::system_error&) {
      early_flushing_ends_ = true;  // every file is flushed as it is named
      return;
    }
  }
  to_flush_early_.push_back(file.temporary_name());
  numbers_to_flush_early_.push_back(file.number_);
  if (early_flusher_idle_) early_waiting_.notify_one();  // else it takes this one with the others when it comes back
}

void OutputFolder::flush_waiting_early() {
  std::unique_lock<std::mutex> lock(early_mutex_);
  for (;;) {
    early_flusher_idle_ = true;
    early_waiting_.wait(lock, [&] { return early_flushing_ends_ || !to_flush_early_.empty(); });
    early_flusher_idle_ = false;
    if (early_flushing_ends_) return;
    const std::vector<std::string> names = std::move(to_flush_early_);
    const std::vector<unsigned long> numbers = std::move(numbers_to_flush_early_);
    to_flush_early_.clear();
    numbers_to_flush_early_.clear();
    lock.unlock();
    const auto start = std::chrono::steady_clock::now();
    const std::vector<std::error_code> errors = folder_.flush_files(names);
    seconds_flushing_early_ =
        seconds_flushing_early_ + std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    lock.lock();
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (numbers[i] >= flushed_early_.size()) flushed_early_.resize(numbers[i] + 1);
      flushed_early_[numbers[i]] = errors[i];
    }
    // Each flush writes through all that is waiting: fewer, larger ones cost less.
    early_waiting_.wait_for(lock, early_flush_interval, [&] { return early_flushing_ends_; });
  }
}

std::optional<std::error_code> OutputFolder::flushed_early(const OutputFile& file) const {
  return file.number_ < flushed_early_.size() ? flushed_early_[file.number_] : std::nullopt;
}

void OutputFolder::stop_flushing_early() {
  {
    std::lock_guard<std::mutex> lock(early_mutex_);
    early_flushing_ends_ = true;
    early_waiting_.notify_one();
  }
  if (early_flusher_.joinable()) early_flusher_.join();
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
  stop_flushing_early();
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
    results.push_back(give_name(std::move(output), std::move(finished.stem)));
  }
  return results;
}

void OutputFolder::keep_names(std::vector<TrackResult>& results) {
  const auto named = std::find_if(results.begin(), results.end(), [](const TrackResult& r) { return !r.error; });
  // A name the disk does not keep would leave the file behind it nameless after a power cut.
  if (const std::error_code error = named != results.end() ? folder_.flush(named->filename) : std::error_code()) {
    for (TrackResult& result : results) {
      if (!result.error) result.error = platform::error_text(error);
    }
  }
}

void OutputFolder::remove_named(const std::vector<std::string>& names) {
  for (const std::string& name : names) folder_.remove(name);
  if (!names.empty()) folder_.flush(run_name_ + std::string(run_file_end));  // a drop box is flushed through the run file
}

TrackResult OutputFolder::give_name(TrackOutput output, std::string stem) {
  cut_to_longest_stem(stem);
  unsigned long& next_suffix = next_suffix_[stem];
  for (unsigned long suffix = next_suffix;; ++suffix) {
    std::string name = candidate(stem, suffix);
    if (!output.file) {
      if (folder_.holds(name)) continue;
      return {std::move(name), std::move(output.error)};
    }
    const std::string temporary = output.file->temporary_name();
    std::error_code error = renames_only_by_replacing_
                                ? std::make_error_code(std::errc::operation_not_supported)
                                : folder_.rename_without_replacing(temporary, name);
    if (error == std::errc::operation_not_supported) {
      renames_only_by_replacing_ = true;
      error = rename_through_reservation(temporary, name);
    }
    // Windows refuses a folder's name with "access denied", not "exists": what is there
    // decides whether the name is taken.
    if (platform::name_taken(error) || (error && folder_.holds(name))) continue;
    // A disk that keeps Windows' rules (NTFS mounted with windows_names, FAT) refuses a
    // name that would name a device: the file gets the name it has on Windows.
    if (platform::name_refused(error)) {
      std::string windows_stem = avoid_device_name(stem);
      if (windows_stem != stem) return give_name(std::move(output), std::move(windows_stem));
    }
    if (error) return {std::move(name), platform::error_text(error)};  // the temporary goes with `output`
    output.file->named_ = true;
    next_suffix = suffix + 1;
    return {std::move(name), std::nullopt};
  }
}

std::error_code OutputFolder::rename_through_reservation(const std::string& temporary, const std::string& name) {
  if (folder_.holds(name)) return std::make_error_code(std::errc::file_exists);
  if (!run_file_) return run_file_error_;
  // Ended from now on, the run leaves its run file for the sweep, which knows what to do
  // with a reservation in any state; the ending itself could not tell.
  run_file_listed_->hold(true);
  struct Release {
    platform::LiveTemporary& listed;
    ~Release() { listed.hold(false); }
  } release{*run_file_listed_};
  if (const std::error_code error = run_file_->append("+" + name + "\n")) return error;
  std::error_code error;
  if (!folder_.create_new_file(name, error)) {
    if (platform::name_taken(error)) run_file_->append("-" + name + "\n");
    return error;
  }
  error = folder_.rename_replacing(temporary, name);
  if (error) folder_.remove(name);  // the reservation is this run's own, and still empty
  return error;
}

}  // namespace split
