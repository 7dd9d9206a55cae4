#include "split/source_survey.h"

#include "split/file_names.h"

namespace split {
namespace {

// A name longer than this is cut to the part that decides its file name: often enough
// that a name of any length takes little memory, seldom enough that cutting costs little.
constexpr std::size_t longest_uncut_name = 4 * longest_stem;

// A copy of the element's name and attributes, whose namespaces are added to `usage`.
xml::Element copy_element(xml::NameView name, xml::Attributes attributes, std::size_t depth,
                          xml::NamespaceUsage& usage) {
  xml::Element element{{std::string(name.ns), std::string(name.local)}, {}, {}, {}, depth};
  usage.add_element(name.ns);
  for (xml::AttributeView a : attributes) {
    element.attributes.push_back({{std::string(a.name.ns), std::string(a.name.local)}, std::string(a.value)});
    usage.add_attribute(a.name.ns);
  }
  return element;
}

}  // namespace

void SourceSurvey::start_element(xml::NameView name, xml::Attributes attributes) {
  name_capture_.reset();
  head_text_element_.reset();
  if (!tracks_ending_.empty()) end_track_ranges();
  if (depth_ == 0) {
    summary.root_start_tag_end = current_tag().end;
    root_ns_ = name.ns;
    summary.head.elements.push_back(copy_element(name, attributes, 0, summary.head_usage));
    ++depth_;
    return;
  }

  bool starts_metadata = depth_ == 1 && !summary.has_metadata && in_root_namespace(name, "metadata");
  if (starts_metadata) summary.has_metadata = true;
  if (starts_metadata || !open_metadata_.empty()) record_metadata_element(name, attributes);

  if (!open_tracks_.empty()) {
    OpenTrack& innermost = open_tracks_.back();
    if (depth_ == innermost.depth + 1 && !innermost.name_seen && in_root_namespace(name, "name")) {
      innermost.name_seen = true;
      name_capture_ = innermost.index;
    }
  }
  if (is_track(name, depth_, root_ns_)) {
    open_tracks_.push_back({summary.tracks.size(), depth_});
    summary.tracks.emplace_back().bytes.begin = current_tag().begin;
    if (depth_ != 1) summary.tracks_stand_alone = false;
  }
  for (const OpenTrack& open : open_tracks_) {
    xml::NamespaceUsage& usage = summary.tracks[open.index].usage;
    usage.add_element(name.ns);
    for (auto a = attributes.begin(); a != attributes.end(); ++a) usage.add_attribute(a.name().ns);
  }
  ++depth_;
}

void SourceSurvey::record_metadata_element(xml::NameView name, xml::Attributes attributes) {
  summary.head.elements.push_back(copy_element(name, attributes, depth_, summary.head_usage));
  open_metadata_.push_back(summary.head.elements.size() - 1);
  head_text_element_ = open_metadata_.back();
  head_text_trailing_ = false;
}

void SourceSurvey::end_element() {
  name_capture_.reset();
  head_text_element_.reset();
  if (!tracks_ending_.empty()) end_track_ranges();
  --depth_;
  if (depth_ == 0) summary.root_end_tag_begin = current_tag().begin;
  if (!open_metadata_.empty()) {
    head_text_element_ = open_metadata_.back();
    head_text_trailing_ = true;
    open_metadata_.pop_back();
  }
  if (!open_tracks_.empty() && open_tracks_.back().depth == depth_) {
    tracks_ending_.push_back(open_tracks_.back().index);
    open_tracks_.pop_back();
  }
}

void SourceSurvey::end_track_ranges() {
  for (std::size_t track : tracks_ending_) summary.tracks[track].bytes.end = current_tag().begin;
  tracks_ending_.clear();
}

void SourceSurvey::text(std::string_view data) {
  if (name_capture_) {
    std::optional<std::string>& name = summary.tracks[*name_capture_].name;
    if (!name) name.emplace();
    name->append(data);
    if (name->size() > longest_uncut_name) *name = name_part_for_stem(*name);
  }
  if (head_text_element_) {
    xml::Element& element = summary.head.elements[*head_text_element_];
    (head_text_trailing_ ? element.trailing_text : element.leading_text).append(data);
  }
}

void SourceSurvey::namespace_declaration(std::string_view prefix, std::string_view uri) {
  on_declaration_(prefix, uri);
}

}  // namespace split
