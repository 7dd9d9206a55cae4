#include "split/split_source.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/files.h"
#include "split/copy_passes.h"
#include "split/output_files.h"
#include "split/source_survey.h"
#include "split/file_names.h"
#include "split/track_times.h"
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

bool can_copy_tracks_apart(const SourceSummary& summary, std::uint64_t source_size) {
  const xml::DocumentBytes& document = summary.document;
  const std::uint64_t size = std::min(source_size, document.end) + document.closing.size();
  return summary.tracks_stand_alone && summary.root_start_tag_end <= most_bytes_around_tracks &&
         size >= summary.root_end_tag_begin && size - summary.root_end_tag_begin <= most_bytes_around_tracks;
}

}  // namespace

SurveyedSource survey_source(const platform::SourceFile& file, bool details,
                             const std::function<void(std::uint64_t bytes_read)>& between_chunks,
                             const xml::DocumentBytes& document) {
  SurveyedSource surveyed{file.stamp(), details, {}, std::nullopt, {}};
  SourceSurvey survey(details);
  try {
    xml::read_file(file, survey, between_chunks, document);
  } catch (const xml::ReadError& e) {
    surveyed.error = e;
    // Only a document that breaks can be cut; a file that cannot be read cannot.
    if (e.position().line > 0) surveyed.salvage = survey.salvage(file);
  }
  surveyed.summary = std::move(survey.summary);
  surveyed.summary.document = document;
  return surveyed;
}

namespace {

// Records the first `count` bindings of `summary` in `registry`; the reason why the ones
// after them were not, where some were not.
std::optional<std::string> record_bindings(const SourceSummary& summary, std::size_t count,
                                           xml::PrefixRegistry& registry) {
  for (std::size_t i = 0; i < count; ++i) registry.register_binding(summary.bindings[i].prefix, summary.bindings[i].uri);
  if (!summary.unrecorded_prefix || count < summary.bindings.size()) return std::nullopt;
  return "prefix '" + *summary.unrecorded_prefix + "' has the form ns + digits, kept for generated prefixes";
}

}  // namespace

void split_source(const std::filesystem::path& source, const std::filesystem::path& folder,
                  xml::PrefixRegistry& registry,
                  const std::function<std::string(std::string_view name)>& stem_of, SplitListener& listener,
                  const SplitChoices& choices, CopyWay way, const SurveyedSource* known) {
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
  auto survey_chunk = [&](std::uint64_t bytes_read) {
    if (listener.stop_requested()) throw Stopped();
    listener.between_chunks();
    progress.done = bytes_read;
    progress.total = source_size;
    if (source_size > 0) report_progress(0.5 * static_cast<double>(bytes_read) / static_cast<double>(source_size));
  };

  std::optional<SurveyedSource> surveyed_here;
  const bool known_will_do =
      known && file.failure().empty() && known->stamp == at_start && (known->details || !choices.date_names);
  if (!known_will_do) surveyed_here = survey_source(file, choices.date_names, survey_chunk);
  const SurveyedSource* surveyed = surveyed_here ? &*surveyed_here : known;
  if (const std::optional<xml::ReadError>& error = surveyed->error) {
    // Declarations are recorded in document order up to the break, or for a source that
    // can be salvaged, up to the cut, as a read of the cut source would record them.
    const Salvage& salvage = surveyed->salvage;
    const bool salvageable = salvage.tracks >= 2;
    std::optional<std::string> warning =
        record_bindings(surveyed->summary, salvageable ? salvage.bindings : surveyed->summary.bindings.size(), registry);
    listener.namespace_warning(warning.value_or(error->what()));
    if (!choices.salvage || !salvageable) return listener.read_failed(*error, salvageable ? salvage.tracks : 0);
    listener.salvaging(*error, salvage.tracks);
    surveyed_here = survey_source(file, choices.date_names, survey_chunk, salvage.document);
    surveyed = &*surveyed_here;
    if (surveyed->error) return listener.read_failed(*surveyed->error, 0);  // the cut source is no document either
  }
  const SourceSummary& summary = surveyed->summary;
  if (!surveyed->error) {
    if (std::optional<std::string> warning = record_bindings(summary, summary.bindings.size(), registry)) {
      listener.namespace_warning(*warning);
    }
  }

  const std::size_t found = summary.tracks.size();
  if (!choices.chosen.empty() && choices.chosen.size() != found) throw SourceChanged();  // chosen from another version
  const std::vector<bool> chosen = choices.chosen.empty() ? std::vector<bool>(found, true) : choices.chosen;
  const auto chosen_count = static_cast<std::size_t>(std::count(chosen.begin(), chosen.end(), true));
  listener.tracks_counted(found, chosen_count);
  if (found < 2 || chosen_count == 0) return;

  std::vector<std::string> stems(found);
  std::uint64_t track_bytes = 0;
  for (std::size_t i = 0; i < found; ++i) {
    if (!chosen[i]) continue;
    const TrackSummary& track = summary.tracks[i];
    stems[i] = stem_of(track.name ? *track.name : "track_" + std::to_string(i + 1));
    if (choices.date_names && track.start_time) {
      if (const std::optional<platform::CivilTime> start = local_start(*track.start_time)) {
        stems[i] = dated_stem(date_text(*start), stems[i]);
      }
    }
    track_bytes += track.bytes.end - track.bytes.begin;
  }
  progress = {true, progress.share, 0, chosen_count};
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
    if (!chosen[track]) return;
    waiting_bytes += output.file ? output.file->size() : 0;
    waiting.push_back({std::move(output), stems[track]});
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
                    chosen,
                    output_folder,
                    registry,
                    on_output,
                    between_chunks,
                    name_waiting,
                    [&] { return listener.stop_requested(); }};
  try {
    if (way == CopyWay::fastest && can_copy_tracks_apart(summary, source_size)) {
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
