// The second pass over a source: streams every track into a file of its own, preceded by
// the root and metadata that the survey kept. A track nested in another feeds both files.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "split/output_files.h"
#include "split/source_survey.h"
#include "xml/prefix_registry.h"
#include "xml/reader.h"

namespace split {

struct TrackResult {
  std::string filename;
  std::optional<std::string> error;  // the platform's message when the file was not written
};

class TrackCopier final : public xml::ReadHandler {
 public:
  // Called once per track, in document order, when its file is complete or has failed.
  using ResultListener = std::function<void(std::size_t track, const TrackResult& result)>;

  // `stems` holds the file-name stem of every track of `source`.
  TrackCopier(const SourceSummary& source, std::vector<std::string> stems, OutputNamer& namer,
              const xml::PrefixRegistry& registry, std::string line_break, ResultListener on_result);
  // Outputs still open (the pass was interrupted) are removed.
  ~TrackCopier();

  void start_element(xml::NameView name, xml::Attributes attributes) override;
  void end_element() override;
  void text(std::string_view data) override;
  bool wants_text() const override { return !inside_.empty() || !ended_.empty(); }

 private:
  struct Output;

  void open_output(std::size_t track, std::size_t depth);
  void finish_ended_outputs();
  void report(std::size_t track, TrackResult result);

  const SourceSummary& source_;
  std::vector<std::string> stems_;
  OutputNamer& namer_;
  const xml::PrefixRegistry& registry_;
  std::string line_break_;
  ResultListener on_result_;

  std::string root_ns_;
  std::size_t depth_ = 0;
  std::size_t tracks_seen_ = 0;
  std::vector<std::unique_ptr<Output>> inside_;  // outputs whose track is open, outermost first
  std::vector<std::unique_ptr<Output>> ended_;   // outputs taking their track's trailing text
  // Results wait here until every earlier track has been reported.
  std::vector<std::optional<TrackResult>> results_;
  std::size_t next_to_report_ = 0;
};

}  // namespace split
