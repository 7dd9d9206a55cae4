#include "split/split_source.h"

#include <optional>

#include "split/output_files.h"
#include "split/source_survey.h"
#include "xml/reader.h"

namespace split {

void split_source(const std::filesystem::path& source, const std::filesystem::path& folder,
                  xml::PrefixRegistry& registry, std::string_view line_break,
                  const std::function<std::string(std::string_view name)>& stem_of, SplitListener& listener) {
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
  TrackCopier copier(summary, std::move(stems), namer, registry, std::string(line_break),
                     [&](std::size_t, const TrackResult& result) { listener.track_done(result); });
  xml::read_file(source, copier, between_chunks);
}

}  // namespace split
