// The first pass over a source: checks that the whole document is well-formed and learns
// what must be known before the first output byte is written, in memory that does not
// grow with the size of the tracks.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xml/namespace_prefixes.h"
#include "xml/reader.h"

namespace split {

// Whether an element at `depth` (the root's is 0) is a track: a trk element of the root's
// namespace `root_ns` anywhere below the root. Both passes ask this, so that they find the
// same tracks.
inline bool is_track(xml::NameView name, std::size_t depth, std::string_view root_ns) {
  return depth > 0 && name.local == "trk" && name.ns == root_ns;
}

struct TrackSummary {
  // The leading text of the track's first name child, when there is one and it is not
  // empty; of a long text only the part that decides the file name (name_part_for_stem).
  std::optional<std::string> name;
  // Namespaces used inside the track, itself included.
  xml::NamespaceUsage usage;
  // From its start tag up to the first tag after its end tag: the track and its trailing text.
  xml::ByteRange bytes{0, 0};
};

struct SourceSummary {
  // The root element (name and attributes only) and, if the source has one, its metadata
  // element as elements[1] with its whole subtree and trailing text.
  xml::ElementTree head;
  bool has_metadata = false;
  // Namespaces used by the root, its attributes and the metadata.
  xml::NamespaceUsage head_usage;
  // Every trk element of the root's namespace below the root, in document order.
  std::vector<TrackSummary> tracks;

  // Whether each track reads the same in a document of its own made of the source's bytes
  // up to the end of the root's start tag, the track's bytes and the source from the
  // root's end tag on: true when every track is a child of the root and no document type
  // declaration can change how bytes read.
  bool tracks_stand_alone = true;
  std::uint64_t root_start_tag_end = 0;
  std::uint64_t root_end_tag_begin = 0;
};

class SourceSurvey final : public xml::ReadHandler {
 public:
  using DeclarationListener = std::function<void(std::string_view prefix, std::string_view uri)>;
  explicit SourceSurvey(DeclarationListener on_declaration) : on_declaration_(std::move(on_declaration)) {}

  void start_element(xml::NameView name, xml::Attributes attributes) override;
  void end_element() override;
  void text(std::string_view data) override;
  bool wants_text() const override { return name_capture_ || head_text_element_; }
  void namespace_declaration(std::string_view prefix, std::string_view uri) override;
  void document_type_declaration() override { summary.tracks_stand_alone = false; }

  SourceSummary summary;

 private:
  struct OpenTrack {
    std::size_t index;
    std::size_t depth;
    bool name_seen = false;
  };

  bool in_root_namespace(xml::NameView name, std::string_view local) const {
    return name.local == local && name.ns == root_ns_;
  }
  void record_metadata_element(xml::NameView name, xml::Attributes attributes);
  void end_track_ranges();

  DeclarationListener on_declaration_;
  std::string root_ns_;
  std::size_t depth_ = 0;  // elements open now
  std::vector<OpenTrack> open_tracks_;
  std::optional<std::size_t> name_capture_;  // track whose name text is being read
  std::vector<std::size_t> tracks_ending_;    // tracks whose byte range ends at the next tag

  // Where the metadata's text goes: the leading or trailing text of one head element.
  std::vector<std::size_t> open_metadata_;  // head indices of the open metadata elements
  std::optional<std::size_t> head_text_element_;
  bool head_text_trailing_ = false;
};

}  // namespace split
