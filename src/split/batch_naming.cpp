#include "split/batch_naming.h"

#include <iterator>

namespace split {
namespace {

// A flush costs about as much as writing a few hundred KiB here, whether of one file or of
// thousands: outputs of small tracks wait until they are worth one, or until the copy has
// read this many buffers without another output coming (a long track is being read).
constexpr std::uint64_t batch_bytes = 512 << 10;
constexpr unsigned most_buffers_waited = 16;
// Once the copy is over, a batch this large is named in a moment (a stop is heard between
// batches), and the names of all batches are kept with one flush of the folder.
constexpr std::size_t most_named_after_copy = 2048;
constexpr std::size_t most_kept_at_once = 8 * most_named_after_copy;

}  // namespace

void BatchNaming::add(std::size_t track, TrackOutput output, std::string stem) {
  waiting_bytes_ += output.file ? output.file->size() : 0;
  waiting_.push_back({std::move(output), std::move(stem)});
  waiting_tracks_.push_back(track);
  buffers_waited_ = 0;
  if (waiting_bytes_ >= batch_bytes) name_waiting();
}

void BatchNaming::add_after_copy(std::size_t track, TrackOutput output, std::string stem) {
  waiting_.push_back({std::move(output), std::move(stem)});
  waiting_tracks_.push_back(track);
  if (waiting_.size() < most_named_after_copy) return;
  rename_waiting();
  if (named_results_.size() >= most_kept_at_once) name_waiting();  // the memory of what is not yet reported stays small
}

void BatchNaming::buffer_read() {
  if (!waiting_.empty() && ++buffers_waited_ >= most_buffers_waited) name_waiting();
}

void BatchNaming::rename_waiting() {
  if (waiting_.empty()) return;
  before_naming_();
  std::vector<TrackResult> results = folder_.give_names(std::move(waiting_));
  for (const TrackResult& result : results) {
    if (!result.error) given_names_.append(result.filename).push_back('\0');
  }
  named_results_.insert(named_results_.end(), std::make_move_iterator(results.begin()),
                        std::make_move_iterator(results.end()));
  named_tracks_.insert(named_tracks_.end(), waiting_tracks_.begin(), waiting_tracks_.end());
  waiting_.clear();
  waiting_tracks_.clear();
  waiting_bytes_ = 0;
  buffers_waited_ = 0;
}

void BatchNaming::name_waiting() {
  rename_waiting();
  if (named_results_.empty()) return;
  folder_.keep_names(named_results_);
  const std::vector<TrackResult> results = std::move(named_results_);
  const std::vector<std::size_t> tracks = std::move(named_tracks_);
  named_results_.clear();
  named_tracks_.clear();
  for (std::size_t i = 0; i < results.size(); ++i) named_(tracks[i], results[i]);
}

void BatchNaming::remove_named() {
  std::vector<std::string> names;
  for (std::size_t at = 0, end; at < given_names_.size(); at = end + 1) {
    end = given_names_.find('\0', at);
    names.push_back(given_names_.substr(at, end - at));
  }
  folder_.remove_named(names);
  given_names_.clear();
}

}  // namespace split
