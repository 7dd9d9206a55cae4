// The survey of a source: checks that the whole document is well-formed and learns what
// the list of its tracks shows and what must be known before the first output byte is
// written (the tracks' names among it), in memory that does not grow with the size of the
// tracks. It copies nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/files.h"
#include "split/track_outline.h"
#include "split/track_pieces.h"
#include "xml/namespace_prefixes.h"
#include "xml/prefix_registry.h"
#include "xml/reader.h"

namespace split {

// Whether an element at `depth` (the root's is 0) is a track: a trk element of the root's
// namespace `root_ns` anywhere below the root. Every read asks this, so that all find the
// same tracks.
inline bool is_track(xml::NameView name, std::size_t depth, std::string_view root_ns) {
  return depth > 0 && name.local == "trk" && name.ns == root_ns;
}

struct TrackSummary {
  // The leading text of the track's first name child, when there is one and it is not
  // empty; of a long text only the part that decides the file name (name_part_for_stem).
  std::optional<std::string> name;
  // Namespaces used inside the track, itself included; tracks in a row that use the same
  // share them.
  std::shared_ptr<const xml::NamespaceUsage> usage;
  // From its start tag up to the first tag after its end tag: the track and its trailing text.
  xml::ByteRange bytes{0, 0};
  // The leading text of its first time element (of the root's namespace, at any depth),
  // where it has one: when the track starts.
  std::optional<std::string> start_time;
  // Its trkpt elements (of the root's namespace, at any depth), and the length of the line
  // through the points of each trkseg, in metres on a sphere of radius 6,371 km.
  std::uint64_t points = 0;
  double length = 0;
  // The points that have a place, thinned: what a picture of the track is drawn from.
  TrackOutline outline;
  // The leading text of its first type child of the root's namespace, where it has one and
  // details are asked, as its place in SourceSummary::type_names, from 1 (0: none): many
  // tracks share a few types.
  std::uint32_t type = 0;
  // Where the survey was asked to cut tracks and this one gives two pieces or more, those:
  // kept aside, so that the many tracks of one piece cost a pointer for them.
  std::unique_ptr<const TrackPieces> cut;

  const TrackPieces* pieces() const { return cut.get(); }
};

// A namespace declaration of the source, to be recorded in the prefix registry.
struct Binding {
  std::string prefix, uri;
};

// What of a source that breaks off or is malformed can still be split: its start up to the
// end of the last track that no other track encloses, closed by end tags (as written in
// the source) of the elements open there. Where nothing can, `tracks` is 0.
struct Salvage {
  std::size_t tracks = 0;  // the whole tracks before the cut
  xml::DocumentBytes document;
  std::size_t bindings = 0;  // how many of the summary's bindings lie before the cut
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

  // The declarations to record in the prefix registry, in document order, leaving out each
  // that the ones before it have made a no-op; they end before the first that cannot be
  // recorded (its prefix has the form kept for generated ones), which is then told here.
  std::vector<Binding> bindings;
  std::optional<std::string> unrecorded_prefix;
  // The bytes read: the whole file, or the start of a broken one that is being salvaged.
  xml::DocumentBytes document;
  // The tracks' types, each once (of a long text only the part that decides a file name,
  // as of a name); TrackSummary::type says which.
  std::vector<std::string> type_names;
  const std::optional<std::string> type_of(const TrackSummary& track) const {
    return track.type > 0 ? std::optional<std::string>(type_names[track.type - 1]) : std::nullopt;
  }
};

// Records declarations in document order, leaving out each that the ones before it have
// made a no-op, up to the first that cannot be recorded.
class DeclarationRecord {
 public:
  explicit DeclarationRecord(SourceSummary& summary) : summary_(summary) {}
  void add(std::string_view prefix, std::string_view uri);

 private:
  SourceSummary& summary_;
  // The registry's bindings as the recorded declarations alone have made them.
  xml::PrefixRegistry made_ = xml::PrefixRegistry::empty();
};

class SourceSurvey : public xml::ReadHandler {
 public:
  // With `details`, each track's start time, type, points and length are learned too (the
  // list of tracks shows them); a split needs them only for names that show a time or a
  // type. A survey of a piece of the source, `framed` in the source's own start, leaves the
  // declarations there to the survey of the source's start. The points of each track's
  // outline are fewer as `source_bytes`, the size of the whole source, is larger. Each
  // track's pieces are found as `pieces` cuts.
  explicit SourceSurvey(bool details = false, bool framed = false, std::uint64_t source_bytes = 0,
                        TrackPieceChoice pieces = {})
      : details_(details),
        pieces_(pieces),
        framed_(framed),
        outline_gap_(TrackOutline::bytes_between_points(source_bytes)),
        bytes_to_guess_tracks_(framed ? 0 : source_bytes) {}

  void start_element(xml::NameView name, xml::Attributes attributes) override;
  void end_element() override;
  void text(std::string_view data) override;
  bool wants_text() const override {
    return name_capture_ || type_capture_ || !time_capture_.empty() || head_text_element_ || elevation_capture_ ||
           point_time_capture_;
  }
  void namespace_declaration(std::string_view prefix, std::string_view uri) override;
  void document_type_declaration() override { summary.tracks_stand_alone = false; }

  SourceSummary summary;

  // Where a read that failed can be cut, the file being `file`; nothing where it is UTF-16,
  // whose end tags could not be written as they are here.
  Salvage salvage(const platform::SourceFile& file) const;

 protected:
  // The namespaces used so far in the innermost track that is open.
  const xml::NamespaceUsage& open_track_usage() const { return open_tracks_.back().usage; }

 private:
  struct OpenTrack {
    std::size_t index;
    std::size_t depth;
    xml::NamespaceUsage usage;
    bool name_seen = false;
    bool type_seen = false;
    bool time_seen = false;
    std::optional<std::pair<double, double>> last_point;  // in the segment being read, in radians
    OutlineBuilder outline;
    TrackPieceFinder pieces;
  };

  bool in_root_namespace(xml::NameView name, std::string_view local) const {
    return name.local == local && name.ns == root_ns_;
  }
  void record_metadata_element(xml::NameView name, xml::Attributes attributes);
  void record_track_content(xml::NameView name, xml::Attributes attributes);
  // The type text read, once its capture ends: in its track, as a place in the types.
  void keep_type();
  void end_track_ranges();

  const bool details_;
  const TrackPieceChoice pieces_;
  const bool framed_;
  const std::uint64_t outline_gap_;  // bytes between two points kept of an outline
  // The size of the source whose tracks are guessed from those read; 0 where the read's
  // offsets are not the source's (a piece framed in its start), which guesses none.
  const std::uint64_t bytes_to_guess_tracks_;
  DeclarationRecord declarations_{summary};
  std::string root_ns_;
  std::size_t depth_ = 0;  // elements open now
  std::vector<std::uint64_t> open_starts_;  // where the start tag of each open element begins
  std::vector<OpenTrack> open_tracks_;
  std::optional<std::size_t> name_capture_;  // track whose name text is being read
  std::optional<std::size_t> type_capture_;  // track whose type text is being read
  std::string type_text_;                     // as far as it is read
  std::unordered_map<std::string, std::uint32_t> type_places_;  // in summary.type_names, from 1
  std::vector<std::size_t> time_capture_;     // tracks whose start time is being read
  // The trkpt being read, with its place, and the depth of its element; it joins the
  // outlines of the open tracks at its end tag, when its elevation is known.
  std::optional<TrackPoint> open_point_;
  std::size_t open_point_depth_ = 0;
  std::optional<std::string> elevation_capture_;  // the text of its ele element, being read
  // Where tracks are cut: the depth of the point whose piece is found at its end tag, and
  // the text of its time child, which is being read while capturing.
  std::optional<std::size_t> piece_point_depth_;
  std::optional<std::string> point_time_;
  bool point_time_capture_ = false;
  // The last place where a split could be cut, with the open elements' start tags there.
  std::uint64_t cut_ = 0;
  std::vector<std::uint64_t> open_at_cut_;
  std::size_t tracks_at_cut_ = 0, bindings_at_cut_ = 0;
  std::vector<std::size_t> tracks_ending_;    // tracks whose byte range ends at the next tag
  std::shared_ptr<const xml::NamespaceUsage> last_usage_;  // of the track that ended last

  // Where the metadata's text goes: the leading or trailing text of one head element.
  std::vector<std::size_t> open_metadata_;  // head indices of the open metadata elements
  std::optional<std::size_t> head_text_element_;
  bool head_text_trailing_ = false;
};

}  // namespace split
