#include "split/output_files.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string_view>
#include <system_error>

#include "platform/errors.h"
#include "platform/processes.h"
#include "split/file_names.h"

namespace split {
namespace {

std::string candidate(const std::string& stem, unsigned long suffix) {
  return suffix == 0 ? stem + ".gpx" : stem + "_" + std::to_string(suffix) + ".gpx";
}

constexpr std::string_view run_name_start = ".quillmere-", run_file_end = ".run", temporary_end = ".part",
                           claim_end = ".claim";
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

// Whether `name` is ".quillmere-", 16 hex digits and `end`: a name only this program gives.
bool is_run_name(std::string_view name, std::string_view end) {
  if (name.size() != run_name_start.size() + random_digits + end.size()) return false;
  if (!starts_with(name, run_name_start) || !ends_with(name, end)) return false;
  const std::string_view digits = name.substr(run_name_start.size(), random_digits);
  return digits.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

bool is_run_file(std::string_view name) { return is_run_name(name, run_file_end); }

// The claim of the name `name`: ".quillmere-<hex>.claim", the hex a hash of the name as a
// share that ignores the case of ASCII letters sees it.
std::string claim_of(const std::string& name) {
  std::uint64_t hash = 0xcbf29ce484222325;  // FNV-1a
  for (const char c : name) {
    const char folded = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    hash = (hash ^ static_cast<unsigned char>(folded)) * 0x100000001b3;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return std::string(run_name_start) + text + std::string(claim_end);
}

bool is_claim(std::string_view name) { return is_run_name(name, claim_end); }

// A run file: its first line "run <process id> <start> <host name>" says which process of
// which computer made it; then "=<id> <claim>" and "=<id> X.gpx" once the run made the claim
// of X.gpx and created X.gpx to fill it, and "-X.gpx" once X.gpx is whole and flushed, or
// gone.
struct RunFile {
  std::string host;
  std::uint64_t process = 0;
  std::string start;
  std::map<std::string, std::string> filling;  // name, id of the file the run created
};

std::string run_file_header() {
  const std::uint64_t process = platform::process_id();
  return "run " + std::to_string(process) + " " + platform::process_start(process).value_or("?") + " " +
         platform::host_name() + "\n";
}

// Nothing where the first line is not there whole: a run that is just starting, or an older
// program's.
std::optional<RunFile> read_run_file(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  RunFile run;
  if (!std::getline(lines, line) || lines.eof()) return std::nullopt;
  std::istringstream header(line);
  std::string word;
  if (!(header >> word >> run.process >> run.start) || word != "run" || header.get() != ' ') return std::nullopt;
  std::getline(header, run.host);
  while (std::getline(lines, line) && !lines.eof()) {
    const std::size_t space = line.find(' ');
    if (line[0] == '=' && space != std::string::npos) run.filling[line.substr(space + 1)] = line.substr(1, space - 1);
    if (line[0] == '-') {  // a name whole or gone, and its claim with it
      run.filling.erase(line.substr(1));
      run.filling.erase(claim_of(line.substr(1)));
    }
  }
  // Only names a track's file or a claim can have count: a run file is no reason to reach
  // outside its folder.
  for (auto it = run.filling.begin(); it != run.filling.end();) {
    const std::string& name = it->first;
    const bool track_file = ends_with(name, ".gpx") && name.front() != '.' && name.find_first_of("/\\:") == std::string::npos;
    it = track_file || is_claim(name) ? std::next(it) : run.filling.erase(it);
  }
  return run;
}

// Whether the process that made `run` may live: it does, or that cannot be told.
bool may_live(const RunFile& run) {
  const std::optional<std::string> start = platform::process_start(run.process);
  return !start || *start == run.start;
}

// What runs of this computer left that ended without cleaning up: a run file whose process
// is gone, and whose lock can be taken. Its temporaries go, the files it was filling that are
// still the ones it created, and the run file, whose removal is flushed. Anything of a run
// that may live, or of another computer, stays, and so do temporaries without a run file,
// which no run of this kind can have left.
void sweep_ended_runs(const platform::Folder& folder) {
  const std::vector<std::string> entries = folder.entries();
  const std::string host = platform::host_name();
  bool swept = false;
  for (const std::string& entry : entries) {
    if (!is_run_file(entry)) continue;
    const std::unique_ptr<platform::LockedFile> locked = folder.lock_file(entry);
    if (!locked) continue;
    const std::optional<RunFile> run = read_run_file(locked->content());
    if (!run || run->host != host || may_live(*run)) continue;
    for (const auto& [name, id] : run->filling) {
      if (folder.file_id(name) != id) continue;
      if (is_claim(name)) {
        folder.remove_folder(name);
      } else {
        folder.remove(name);
      }
    }
    const std::string temporary_start = entry.substr(0, entry.size() - run_file_end.size()) + "-";
    for (const std::string& other : entries) {
      if (starts_with(other, temporary_start) && ends_with(other, temporary_end)) folder.remove(other);
    }
    locked->remove();
    swept = true;
  }
  if (swept) folder.flush();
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
  if (!run_file_) return;
  run_file_listed_ = std::make_unique<platform::LiveTemporary>(folder_, run_file_name);
  // A run file that does not say whose it is would stay for ever.
  if ((run_file_error_ = run_file_->append(run_file_header()))) {
    run_file_->remove();
    run_file_.reset();
    run_file_listed_.reset();
  }
}

OutputFolder::~OutputFolder() {
  stop_flushing_early();
  if (!run_file_) return;
  run_file_->remove();
  folder_.flush();  // else a power cut soon after could bring it back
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
  const bool named = std::any_of(results.begin(), results.end(), [](const TrackResult& r) { return !r.error; });
  // A name the disk does not keep would leave the file behind it nameless after a power cut.
  std::error_code error = named ? folder_.flush() : std::error_code();
  // Whole now, the files filled are no sweep's any more, nor are their claims, which go only
  // now: a claim removed while still recorded could be another run's by the time a sweep
  // looks, under the same file id.
  std::string whole;
  for (const std::string& name : filled_) whole += "-" + name + "\n";
  if (!error && !whole.empty()) error = run_file_->append(whole);
  for (const std::string& name : filled_) folder_.remove_folder(claim_of(name));
  filled_.clear();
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
    std::unique_ptr<platform::NewFile> created;
    if (error == std::errc::operation_not_supported) {
      renames_only_by_replacing_ = true;
      error = run_file_error_;  // without a run file, a file half filled could never be told from a user's
      if (run_file_) created = claim_and_create(name, error);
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
    if (created) error = fill(std::move(created), temporary, name);
    if (error) return {std::move(name), platform::error_text(error)};  // the temporary goes with `output`
    output.file->named_ = !renames_only_by_replacing_;  // a copy's temporary goes with its OutputFile
    next_suffix = suffix + 1;
    return {std::move(name), std::nullopt};
  }
}

std::unique_ptr<platform::NewFile> OutputFolder::claim_and_create(const std::string& name, std::error_code& error) {
  // Ended from now on, the run leaves its run file for the sweep, which removes the claim and
  // the file by their ids while the file is not whole; nothing else could tell them from
  // another's.
  run_file_listed_->hold(true);
  const std::string claim = claim_of(name);
  std::unique_ptr<platform::NewFile> file;
  if (!(error = folder_.create_folder(claim))) {  // taken where another run claims the name now
    file = folder_.create_new_file(name, error);
    if (!file) folder_.remove_folder(claim);
  }
  if (!file) run_file_listed_->hold(false);
  return file;
}

std::error_code OutputFolder::fill(std::unique_ptr<platform::NewFile> file, const std::string& temporary,
                                   const std::string& name) {
  struct Release {
    platform::LiveTemporary& listed;
    ~Release() { listed.hold(false); }
  } release{*run_file_listed_};
  const std::string claim = claim_of(name);
  std::error_code error;
  const std::string id = file->id(error);
  if (!error) error = run_file_->append("=" + folder_.file_id(claim) + " " + claim + "\n=" + id + " " + name + "\n");
  if (!error) error = folder_.copy_file(temporary, *file);
  if (!error) error = file->flush();
  const std::error_code closed = file->close();
  if (!error) error = closed;
  if (error) {
    folder_.remove(name);  // this run's own, made a moment ago
    if (!id.empty()) run_file_->append("-" + name + "\n");
    folder_.remove_folder(claim);
  } else {
    filled_.push_back(name);  // its claim goes once it is whole
  }
  return error;
}

}  // namespace split
