#include "split/track_copier.h"

#include "platform/files.h"
#include "split/file_head.h"

namespace split {

struct TrackCopier::Output {
  Output(std::size_t track, std::size_t depth, std::unique_ptr<OutputFile> temporary, xml::DocumentPrefixes prefixes)
      : track(track),
        depth(depth),
        file(std::move(temporary)),
        prefixes(std::move(prefixes)),
        writer(*file, this->prefixes, platform::native_line_break) {}

  std::size_t track;
  std::size_t depth;  // of its trk element
  std::unique_ptr<OutputFile> file;
  xml::DocumentPrefixes prefixes;
  xml::XmlWriter writer;
};

TrackCopier::TrackCopier(const SourceSummary& source, std::size_t first_track, FileCreator create_file,
                         const xml::PrefixRegistry& registry, ResultListener on_result)
    : source_(source),
      create_file_(std::move(create_file)),
      registry_(registry),
      on_result_(std::move(on_result)),
      root_ns_(source.head.elements.at(0).name.ns),
      next_track_(first_track) {}

TrackCopier::~TrackCopier() = default;

void TrackCopier::start_element(xml::NameView name, xml::Attributes attributes) {
  if (!ended_.empty()) finish_ended_outputs();
  if (is_track(name, depth_, root_ns_)) open_output(next_track_++, depth_);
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
  TrackOutput created = create_file_(track);
  if (!created.file) {
    on_result_(track, std::move(created));
    return;
  }
  xml::NamespaceUsage usage = source_.head_usage;
  usage.append(*source_.tracks.at(track).usage);
  auto output = std::make_unique<Output>(track, depth, std::move(created.file), xml::choose_prefixes(usage, registry_));
  xml::XmlWriter& writer = output->writer;
  write_file_head(writer, source_, [&] { writer.namespace_declarations(); });
  inside_.push_back(std::move(output));
}

// A track's trailing text ends at the next tag; its file can then be closed.
void TrackCopier::finish_ended_outputs() {
  for (auto& output : ended_) {
    output->writer.end_element();
    std::optional<std::string> error = output->file->finish();
    if (error) output->file.reset();  // a file that could not be written whole is removed
    on_result_(output->track, {std::move(output->file), std::move(error)});
  }
  ended_.clear();
}

}  // namespace split
