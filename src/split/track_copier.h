// The exact way's read of a source: streams every track into a file of its own, preceded
// by the root and metadata that the survey kept. A track nested in another feeds both files.
// A track that the survey cut in pieces feeds a file per piece, each without the trkpt
// elements of the other pieces and without the trkseg elements left with no trkpt, each
// removed element with the white space after it.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "split/output_files.h"
#include "split/source_survey.h"
#include "split/track_files.h"
#include "xml/prefix_registry.h"
#include "xml/reader.h"

namespace split {

class TrackCopier final : public xml::ReadHandler {
 public:
  // Creates a temporary file, given its number among the source's files (`files`).
  using FileCreator = std::function<TrackOutput(std::size_t file)>;
  // Called once per file when it is complete or has failed; the files of a track nested in
  // another are done before its.
  using ResultListener = std::function<void(std::size_t file, TrackOutput output)>;

  // The first track this read meets is `first_track` of `source`, the next one the one
  // after it, and so on.
  TrackCopier(const SourceSummary& source, const TrackFiles& files, std::size_t first_track, FileCreator create_file,
              const xml::PrefixRegistry& registry, ResultListener on_result);
  // Files still open (the read was interrupted) are removed.
  ~TrackCopier();

  void start_element(xml::NameView name, xml::Attributes attributes) override;
  void end_element() override;
  void text(std::string_view data) override;
  bool wants_text() const override { return !inside_.empty() || !ended_.empty(); }

 private:
  struct Output;

  void open_output(std::size_t track, std::size_t depth);
  void finish_ended_outputs();

  const SourceSummary& source_;
  const TrackFiles& files_;
  FileCreator create_file_;
  const xml::PrefixRegistry& registry_;
  ResultListener on_result_;

  std::string root_ns_;
  std::size_t depth_ = 0;
  std::size_t next_track_;
  std::vector<std::unique_ptr<Output>> inside_;  // outputs whose track is open, outermost first
  std::vector<std::unique_ptr<Output>> ended_;   // outputs taking their track's trailing text
};

}  // namespace split
