#include "split/split_source.h"

#include <cstdint>
#include <optional>
#include <system_error>

#include "split/copy_passes.h"
#include "split/output_files.h"
#include "split/source_survey.h"
#include "xml/reader.h"

namespace split {
namespace {

// Reading tracks apart parses the bytes around the tracks again for each one, and keeps
// them in memory meanwhile: they must be few.
constexpr std::uint64_t most_bytes_around_tracks = 1 << 16;

bool can_copy_tracks_apart(const std::filesystem::path& source, const SourceSummary& summary) {
  std::error_code error;
  const std::uint64_t size = std::filesystem::file_size(source, error);
  return summary.tracks_stand_alone && !error && summary.root_start_tag_end <= most_bytes_around_tracks &&
         size >= summary.root_end_tag_begin && size - summary.root_end_tag_begin <= most_bytes_around_tracks;
}

}  // namespace

void split_source(const std::filesystem::path& source, const std::filesystem::path& folder,
                  xml::PrefixRegistry& registry, std::string_view line_break,
                  const std::function<std::string(std::string_view name)>& stem_of, SplitListener& listener,
                  CopyWay way) {
  const std::function<void()> between_chunks = [&] { listener.between_chunks(); };

  // Namespace declarations are recorded in document order until the first one that
  // cannot be; the survey itself goes on.
  std::optional<std::string> namespace_warning;
  SourceSurvey survey([&](std::string_view prefix, std::string_view uri) {
    if (!namespace_warning && !registry.register_binding(prefix, uri)) {
      namespace_warning = "prefix '" + std::string(prefix) + "' has the form ns + digits, kept for generated prefixes";
    }
  });
  std::optional<std::string> read_error;
  try {
    xml::read_file(source, survey, between_chunks);
  } catch (const xml::ReadError& e) {
    read_error = e.what();
  }
  if (read_error && !namespace_warning) namespace_warning = read_error;
  if (namespace_warning) listener.namespace_warning(*namespace_warning);
  if (read_error) return listener.read_failed(*read_error);

  const SourceSummary& summary = survey.summary;
  listener.tracks_counted(summary.tracks.size());
  if (summary.tracks.size() < 2) return;

  std::vector<std::string> stems;
  stems.reserve(summary.tracks.size());
  for (std::size_t i = 0; i < summary.tracks.size(); ++i) {
    const std::optional<std::string>& name = summary.tracks[i].name;
    stems.push_back(stem_of(name ? *name : "track_" + std::to_string(i + 1)));
  }
  OutputNamer namer(folder);
  const std::string line_break_text(line_break);
  const CopyJob job{source, summary, stems, namer, registry, line_break_text,
                    [&](const TrackResult& result) { listener.track_done(result); }, between_chunks};
  if (way == CopyWay::fastest && can_copy_tracks_apart(source, summary)) {
    copy_tracks_apart(job);
  } else {
    copy_in_one_read(job);
  }
}

}  // namespace split
