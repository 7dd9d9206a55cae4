#include "split/track_copier.h"

namespace split {

struct TrackCopier::Output {
  Output(std::size_t track, std::size_t depth, OutputNamer::Created created, xml::DocumentPrefixes prefixes,
         const std::string& line_break)
      : track(track),
        depth(depth),
        filename(std::move(created.filename)),
        file(std::move(created.file)),
        prefixes(std::move(prefixes)),
        writer(*file, this->prefixes, line_break) {}

  std::size_t track;
  std::size_t depth;  // of its trk element
  std::string filename;
  std::unique_ptr<OutputFile> file;
  xml::DocumentPrefixes prefixes;
  xml::XmlWriter writer;
};

TrackCopier::TrackCopier(const SourceSummary& source, std::vector<std::string> stems, OutputNamer& namer,
                         const xml::PrefixRegistry& registry, std::string line_break, ResultListener on_result)
    : source_(source),
      stems_(std::move(stems)),
      namer_(namer),
      registry_(registry),
      line_break_(std::move(line_break)),
      on_result_(std::move(on_result)),
      root_ns_(source.head.elements.at(0).name.ns),
      results_(source.tracks.size()) {}

TrackCopier::~TrackCopier() = default;

void TrackCopier::start_element(xml::NameView name, xml::Attributes attributes) {
  if (!ended_.empty()) finish_ended_outputs();
  if (depth_ > 0 && name.local == "trk" && name.ns == root_ns_) open_output(tracks_seen_++, depth_);
  for (auto& output : inside_) {
    output->writer.start_element(name);
    for (xml::AttributeView a : attributes) output->writer.attribute(a.name, a.value);
  }
  ++depth_;
}

void TrackCopier::end_element() {
  if (!ended_.empty()) finish_ended_outputs();
  --depth_;
  for (auto& output : inside_) output->writer.end_element();
  if (!inside_.empty() && inside_.back()->depth == depth_) {
    ended_.push_back(std::move(inside_.back()));
    inside_.pop_back();
  }
}

void TrackCopier::text(std::string_view data) {
  for (auto& output : inside_) output->writer.text(data);
  for (auto& output : ended_) output->writer.text(data);
}

void TrackCopier::open_output(std::size_t track, std::size_t depth) {
  OutputNamer::Created created = namer_.create(stems_.at(track));
  if (!created.file) {
    report(track, {std::move(created.filename), std::move(created.error)});
    return;
  }
  xml::NamespaceUsage usage = source_.head_usage;
  usage.append(source_.tracks.at(track).usage);
  auto output = std::make_unique<Output>(track, depth, std::move(created), xml::choose_prefixes(usage, registry_),
                                         line_break_);
  xml::XmlWriter& writer = output->writer;
  const xml::Element& root = source_.head.elements[0];
  writer.declaration();
  writer.start_element(root.name.view());
  writer.namespace_declarations();
  for (const xml::Attribute& a : root.attributes) writer.attribute(a.name.view(), a.value);
  if (source_.has_metadata) xml::write_subtree(writer, source_.head, 1);
  inside_.push_back(std::move(output));
}

// A track's trailing text ends at the next tag; its file can then be closed.
void TrackCopier::finish_ended_outputs() {
  for (auto& output : ended_) {
    output->writer.end_element();
    std::optional<std::string> error = output->file->finish();
    report(output->track, {std::move(output->filename), std::move(error)});
  }
  ended_.clear();
}

void TrackCopier::report(std::size_t track, TrackResult result) {
  results_.at(track) = std::move(result);
  while (next_to_report_ < results_.size() && results_[next_to_report_]) {
    on_result_(next_to_report_, *results_[next_to_report_]);
    ++next_to_report_;
  }
}

}  // namespace split
