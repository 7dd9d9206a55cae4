#include "split/split_source.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/files.h"
#include "split/copy_passes.h"
#include "split/output_files.h"
#include "split/source_survey.h"
#include "xml/reader.h"

namespace split {
namespace {

// Reading tracks apart parses the bytes around the tracks again for each one, and keeps
// them in memory meanwhile: they must be few.
constexpr std::uint64_t most_bytes_around_tracks = 1 << 16;
// A flush costs about as much as writing a few hundred KiB here, whether of one file or of
// thousands: outputs of small tracks wait until they are worth one, or until the copy has
// read this many buffers without another output coming (a long track is being read).
constexpr std::uint64_t batch_bytes = 512 << 10;
constexpr unsigned most_buffers_waited = 16;

bool can_copy_tracks_apart(std::uint64_t size, const SourceSummary& summary) {
  return summary.tracks_stand_alone && summary.root_start_tag_end <= most_bytes_around_tracks &&
         size >= summary.root_end_tag_begin && size - summary.root_end_tag_begin <= most_bytes_around_tracks;
}

}  // namespace

void split_source(const std::filesystem::path& source, const std::filesystem::path& folder,
                  xml::PrefixRegistry& registry,
                  const std::function<std::string(std::string_view name)>& stem_of, SplitListener& listener,
                  CopyWay way) {
  // Every pass reads this one handle: whatever becomes of the path meanwhile, the run reads
  // one file. Whether that file itself changed is asked before each file is named.
  const platform::SourceFile file(source);
  const platform::SourceFile::Stamp at_start = file.stamp();
  auto check_unchanged = [&] {
    if (!(file.stamp() == at_start)) throw SourceChanged();
  };
  // Until the survey knows the tracks' bytes, the copy is reckoned as large as the source.
  const std::uint64_t source_size = at_start.size;
  Progress progress;
  auto report_progress = [&](double share) {
    progress.share = std::clamp(share, progress.share, 1.0);
    listener.progress(progress);
  };

  // Namespace declarations are recorded in document order until the first one that
  // cannot be; the survey itself goes on.
  std::optional<std::string> namespace_warning;
  SourceSurvey survey([&](std::string_view prefix, std::string_view uri) {
    if (!namespace_warning && !registry.register_binding(prefix, uri)) {
      namespace_warning = "prefix '" + std::string(prefix) + "' has the form ns + digits, kept for generated prefixes";
    }
  });
  std::optional<xml::ReadError> read_error;
  try {
    xml::read_file(file, survey, [&](std::uint64_t bytes_read) {
      if (listener.stop_requested()) throw Stopped();
      listener.between_chunks();
      progress.done = bytes_read;
      progress.total = source_size;
      if (source_size > 0) report_progress(0.5 * static_cast<double>(bytes_read) / static_cast<double>(source_size));
    });
  } catch (const xml::ReadError& e) {
    read_error = e;
  }
  if (read_error && !namespace_warning) namespace_warning = read_error->what();
  if (namespace_warning) listener.namespace_warning(*namespace_warning);
  if (read_error) return listener.read_failed(*read_error);

  const SourceSummary& summary = survey.summary;
  listener.tracks_counted(summary.tracks.size());
  if (summary.tracks.size() < 2) return;

  std::vector<std::string> stems;
  stems.reserve(summary.tracks.size());
  std::uint64_t track_bytes = 0;
  for (std::size_t i = 0; i < summary.tracks.size(); ++i) {
    const std::optional<std::string>& name = summary.tracks[i].name;
    stems.push_back(stem_of(name ? *name : "track_" + std::to_string(i + 1)));
    track_bytes += summary.tracks[i].bytes.end - summary.tracks[i].bytes.begin;
  }
  progress = {true, progress.share, 0, summary.tracks.size()};
  listener.progress(progress);
  std::uint64_t bytes_done = 0;
  const double checked = static_cast<double>(source_size);
  OutputFolder output_folder(folder);
  // Outputs wait in document order to be named in batches: writing a batch through to the
  // disk costs about as much as writing one file through. A batch is named once it holds
  // enough bytes that its flush costs little beside them, when the copy has nothing else
  // to do, once it has stopped growing for a few buffers of the source, and at the end.
  std::vector<FinishedTrack> waiting;
  std::vector<std::size_t> waiting_tracks;
  std::uint64_t waiting_bytes = 0;
  unsigned buffers_waited = 0;
  auto name_waiting = [&] {
    if (waiting.empty()) return;
    check_unchanged();
    const std::vector<TrackResult> results = output_folder.give_names(std::move(waiting));
    for (std::size_t i = 0; i < results.size(); ++i) {
      const xml::ByteRange& bytes = summary.tracks.at(waiting_tracks[i]).bytes;
      bytes_done += bytes.end - bytes.begin;
      ++progress.done;
      listener.track_done(results[i]);
      report_progress((checked + static_cast<double>(bytes_done)) / (checked + static_cast<double>(track_bytes)));
    }
    waiting.clear();
    waiting_tracks.clear();
    waiting_bytes = 0;
    buffers_waited = 0;
  };
  auto on_output = [&](std::size_t track, TrackOutput output) {
    waiting_bytes += output.file ? output.file->size() : 0;
    waiting.push_back({std::move(output), stems.at(track)});
    waiting_tracks.push_back(track);
    buffers_waited = 0;
    if (waiting_bytes >= batch_bytes) name_waiting();
  };
  auto between_chunks = [&] {
    listener.between_chunks();
    if (!waiting.empty() && ++buffers_waited >= most_buffers_waited) name_waiting();
  };

  const CopyJob job{file,
                    summary,
                    output_folder,
                    registry,
                    on_output,
                    between_chunks,
                    name_waiting,
                    [&] { return listener.stop_requested(); }};
  try {
    if (way == CopyWay::fastest && can_copy_tracks_apart(source_size, summary)) {
      copy_tracks_apart(job);
    } else {
      copy_in_one_read(job);
    }
  } catch (const Stopped&) {
    name_waiting();  // tracks complete when the stop came keep their files
    throw;
  } catch (...) {
    check_unchanged();  // a copy cut short by a change says so
    name_waiting();
    throw;
  }
  name_waiting();
}

}  // namespace split
