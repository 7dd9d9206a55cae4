#include "split/track_copier.h"

#include <iterator>
#include <limits>

#include "platform/files.h"
#include "split/file_head.h"

namespace split {
namespace {

bool is_white_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// What a trkseg held back writes once its piece's first point comes.
struct HeldEvent {
  enum class Kind { start, end, text } kind;
  xml::Element element;  // a start tag's name and attributes
  std::string text;
};

}  // namespace

struct TrackCopier::Output {
  Output(std::size_t number, std::size_t depth, std::unique_ptr<OutputFile> temporary, xml::DocumentPrefixes prefixes)
      : file_number(number),
        depth(depth),
        file(std::move(temporary)),
        prefixes(std::move(prefixes)),
        writer(*file, this->prefixes, platform::native_line_break) {}

  void start_element(xml::NameView name, xml::Attributes attributes, const std::string& root_ns);
  void end_element();
  void text(std::string_view data);
  // The events of the trkseg held back, its start first, into the file.
  void write_held();

  std::size_t file_number;
  std::size_t depth;  // of its trk element
  // Declared before the writer, which is built on the file and the prefixes: members are
  // constructed in this order and destroyed in reverse.
  std::unique_ptr<OutputFile> file;
  xml::DocumentPrefixes prefixes;
  xml::XmlWriter writer;

  // Of a track piece: its points among the track's, [first_point, end_point).
  bool cut = false;
  std::uint64_t first_point = 0, end_point = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t points = 0;  // the track's points met so far: a trkpt inside another is part of it
  std::optional<std::size_t> point_depth;  // of the point being read
  std::size_t element_depth = 0;  // of the element whose tag comes next
  std::optional<std::size_t> removed_depth;  // of the removed element being passed over
  bool after_removed = false;  // the white space after a removed element is removed with it
  // A trkseg whose piece's first point has not come: its depth and what it holds so far.
  std::optional<std::size_t> held_depth;
  std::vector<HeldEvent> held;
};

void TrackCopier::Output::start_element(xml::NameView name, xml::Attributes attributes, const std::string& root_ns) {
  const std::size_t at = element_depth++;
  if (!cut) {
    writer.start_element(name);
    for (xml::AttributeView a : attributes) writer.attribute(a.name, a.value);
    return;
  }
  after_removed = false;
  const bool point = name.local == "trkpt" && name.ns == root_ns && !point_depth;
  if (point) {
    ++points;
    point_depth = at;
  }
  if (removed_depth) return;
  if (point && (points - 1 < first_point || points - 1 >= end_point)) {
    removed_depth = at;
    return;
  }
  if (point && held_depth) write_held();
  if (held_depth || (name.local == "trkseg" && name.ns == root_ns)) {
    if (!held_depth) held_depth = at;
    HeldEvent& event = held.emplace_back();
    event.kind = HeldEvent::Kind::start;
    event.element.name = {std::string(name.ns), std::string(name.local)};
    for (xml::AttributeView a : attributes) {
      event.element.attributes.push_back({{std::string(a.name.ns), std::string(a.name.local)}, std::string(a.value)});
    }
    return;
  }
  writer.start_element(name);
  for (xml::AttributeView a : attributes) writer.attribute(a.name, a.value);
}

void TrackCopier::Output::end_element() {
  const std::size_t at = --element_depth;
  if (!cut) return writer.end_element();
  after_removed = false;
  if (point_depth == at) point_depth.reset();
  if (removed_depth) {
    if (*removed_depth == at) {
      removed_depth.reset();
      after_removed = true;
    }
    return;
  }
  if (held_depth) {
    if (*held_depth == at) {  // a trkseg that holds none of the piece's points
      held_depth.reset();
      held.clear();
      after_removed = true;
    } else {
      held.push_back({HeldEvent::Kind::end, {}, {}});
    }
    return;
  }
  writer.end_element();
}

void TrackCopier::Output::text(std::string_view data) {
  if (cut) {
    if (removed_depth) return;
    if (after_removed) {
      while (!data.empty() && is_white_space(data.front())) data.remove_prefix(1);
      if (data.empty()) return;
      after_removed = false;
    }
    if (held_depth) {
      if (!held.empty() && held.back().kind == HeldEvent::Kind::text) held.back().text.append(data);
      else held.push_back({HeldEvent::Kind::text, {}, std::string(data)});
      return;
    }
  }
  writer.text(data);
}

void TrackCopier::Output::write_held() {
  for (const HeldEvent& event : held) {
    switch (event.kind) {
      case HeldEvent::Kind::start:
        writer.start_element({event.element.name.ns, event.element.name.local});
        for (const xml::Attribute& a : event.element.attributes) writer.attribute({a.name.ns, a.name.local}, a.value);
        break;
      case HeldEvent::Kind::end: writer.end_element(); break;
      case HeldEvent::Kind::text: writer.text(event.text); break;
    }
  }
  held.clear();
  held_depth.reset();
}

TrackCopier::TrackCopier(const SourceSummary& source, const TrackFiles& files, std::size_t first_track,
                         FileCreator create_file, const xml::PrefixRegistry& registry, ResultListener on_result)
    : source_(source),
      files_(files),
      create_file_(std::move(create_file)),
      registry_(registry),
      on_result_(std::move(on_result)),
      root_ns_(source.head.elements.at(0).name.ns),
      next_track_(first_track) {}

TrackCopier::~TrackCopier() = default;

void TrackCopier::start_element(xml::NameView name, xml::Attributes attributes) {
  if (!ended_.empty()) finish_ended_outputs();
  if (is_track(name, depth_, root_ns_)) open_output(next_track_++, depth_);
  for (auto& output : inside_) output->start_element(name, attributes, root_ns_);
  ++depth_;
}

void TrackCopier::end_element() {
  if (!ended_.empty()) finish_ended_outputs();
  --depth_;
  for (auto& output : inside_) output->end_element();
  // The files of a track that ended, in their order.
  auto ending = inside_.end();
  while (ending != inside_.begin() && (*std::prev(ending))->depth == depth_) --ending;
  std::move(ending, inside_.end(), std::back_inserter(ended_));
  inside_.erase(ending, inside_.end());
}

void TrackCopier::text(std::string_view data) {
  for (auto& output : inside_) output->text(data);
  for (auto& output : ended_) output->writer.text(data);
}

void TrackCopier::open_output(std::size_t track, std::size_t depth) {
  const TrackSummary& summary = source_.tracks.at(track);
  for (std::size_t file = files_.first(track); file < files_.end(track); ++file) {
    TrackOutput created = create_file_(file);
    if (!created.file) {
      on_result_(file, std::move(created));
      continue;
    }
    xml::NamespaceUsage usage = source_.head_usage;
    usage.append(*summary.usage);
    auto output =
        std::make_unique<Output>(file, depth, std::move(created.file), xml::choose_prefixes(usage, registry_));
    if (summary.pieces()) {
      const std::size_t piece = file - files_.first(track);
      output->cut = true;
      output->first_point = (*summary.pieces())[piece].first_point;
      if (piece + 1 < summary.pieces()->size()) output->end_point = (*summary.pieces())[piece + 1].first_point;
    }
    xml::XmlWriter& writer = output->writer;
    write_file_head(writer, source_, [&] { writer.namespace_declarations(); });
    inside_.push_back(std::move(output));
  }
}

// A track's trailing text ends at the next tag; its files can then be closed.
void TrackCopier::finish_ended_outputs() {
  for (auto& output : ended_) {
    output->writer.end_element();
    std::optional<std::string> error = output->file->finish();
    if (error) output->file.reset();  // a file that could not be written whole is removed
    on_result_(output->file_number, {std::move(output->file), std::move(error)});
  }
  ended_.clear();
}

}  // namespace split
