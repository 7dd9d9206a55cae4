/*
 * Gathers the facts about a source's tracks from the reader's events, in one pass. Each start or
 * end tag first closes the text captures that were open, then updates the depth and the open
 * tracks; text() adds to whatever captures the last tag opened. Tracks may nest, so points, times
 * and namespaces go to each open track, not just the innermost. When an outermost track ends, the
 * state is noted as a place to cut, and salvage() works from the last such place if the read fails
 * later.
 */
#include "split/source_survey.h"

#include <charconv>
#include <cmath>

#include "split/file_names.h"
#include "split/track_room.h"
#include "text/text.h"
#include "xml/prefix_registry.h"

namespace split {

namespace {

// A name longer than this is cut to the part that decides its file name: often enough
// that a name of any length takes little memory, seldom enough that cutting costs little.
constexpr std::size_t longest_uncut_name = 4 * longest_stem;
// No time that can be read is longer; a longer text is kept this long, which reads as none.
constexpr std::size_t longest_time = 64;
// Nor any elevation that can be read.
constexpr std::size_t longest_elevation = 64;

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

constexpr double earth_radius = 6371000;  // metres
constexpr double radians_per_degree = 3.14159265358979323846 / 180;

// A latitude or longitude attribute in radians; nothing where it is not a number.
std::optional<double> angle(std::string_view value) {
  value = text::trim_white_space(value);
  if (!value.empty() && value[0] == '+') value.remove_prefix(1);  // a decimal may carry its sign
  double degrees = 0;
  // from_chars takes no leading plus, hence its removal above. The whole text must be used up, so
  // "12x" is no number, and the finite check is needed because from_chars also reads "inf" and
  // "nan".
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), degrees);
  if (error != std::errc() || end != value.data() + value.size() || !std::isfinite(degrees)) return std::nullopt;
  return degrees * radians_per_degree;
}

// The great-circle distance between two points given as (latitude, longitude) in radians.
double distance(std::pair<double, double> a, std::pair<double, double> b) {
  // The haversine formula, which stays accurate for points close together. One degree of latitude
  // along a meridian gives about 111,195 metres.
  const double half_latitude = std::sin((b.first - a.first) / 2), half_longitude = std::sin((b.second - a.second) / 2);
  const double h = half_latitude * half_latitude + std::cos(a.first) * std::cos(b.first) * half_longitude * half_longitude;
  // Rounding can bring h just above 1, where asin would give NaN and spoil the track's whole
  // length.
  return 2 * earth_radius * std::asin(std::sqrt(std::min(h, 1.0)));
}

}  // namespace

void SourceSurvey::keep_type() {
  if (!type_capture_) return;
  if (!type_text_.empty()) {  // an empty type is none
    // The place offered is the next free one, and emplace keeps an older one if the type is known:
    // the types "run", "hike", "run" get the places 1, 2, 1.
    const auto [place, added] =
        type_places_.emplace(type_text_, static_cast<std::uint32_t>(summary.type_names.size() + 1));
    if (added) summary.type_names.push_back(type_text_);
    summary.tracks[*type_capture_].type = place->second;
    type_text_.clear();
  }
  type_capture_.reset();
}

void SourceSurvey::start_element(xml::NameView name, xml::Attributes attributes) {
  // A capture ends at the next tag of either kind, which is what limits it to leading text.
  // keep_type() must run before a new type capture is opened below, or the old text would go to
  // the wrong track.
  elevation_capture_.reset();
  point_time_capture_ = false;
  name_capture_.reset();
  keep_type();
  time_capture_.clear();
  head_text_element_.reset();
  if (!tracks_ending_.empty()) end_track_ranges();
  open_starts_.push_back(current_tag().begin);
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

  // Done before a new track is opened, so that a trk inside another is first seen as content of
  // the tracks around it.
  if (!open_tracks_.empty()) record_track_content(name, attributes);
  if (is_track(name, depth_, root_ns_)) {
    open_tracks_.push_back(
        {summary.tracks.size(), depth_, {}, false, false, false, std::nullopt, {}, TrackPieceFinder(pieces_)});
    make_room(summary.tracks, 1, current_tag().begin, bytes_to_guess_tracks_);
    summary.tracks.emplace_back().bytes.begin = current_tag().begin;
    if (depth_ != 1) summary.tracks_stand_alone = false;
  }
  // The track just opened is among these, so its own element's namespaces count as used in it.
  for (OpenTrack& open : open_tracks_) {
    xml::NamespaceUsage& usage = open.usage;
    usage.add_element(name.ns);
    for (auto a = attributes.begin(); a != attributes.end(); ++a) usage.add_attribute(a.name().ns);
  }
  ++depth_;
}

void SourceSurvey::record_track_content(xml::NameView name, xml::Attributes attributes) {
  OpenTrack& innermost = open_tracks_.back();
  if (depth_ == innermost.depth + 1 && !innermost.name_seen && in_root_namespace(name, "name")) {
    innermost.name_seen = true;
    name_capture_ = innermost.index;
  }
  const bool cuts = pieces_.rule != TrackPieceRule::whole_track;
  // A name is wanted in each survey, but what follows only for details or cuts.
  if ((!details_ && !cuts) || name.ns != root_ns_) return;
  // Only the first time child of the outermost open point counts here, not a time deeper inside
  // it.
  if (cuts && name.local == "time" && piece_point_depth_ && depth_ == *piece_point_depth_ + 1 && !point_time_) {
    point_time_.emplace();
    point_time_capture_ = true;
  }
  if (details_ && depth_ == innermost.depth + 1 && !innermost.type_seen && name.local == "type") {
    innermost.type_seen = true;
    type_capture_ = innermost.index;
  } else if (name.local == "time") {
    // One time element can start several nested tracks, each of which takes the first it meets.
    // The empty string set here stays if no text follows.
    for (OpenTrack& open : open_tracks_) {
      if (open.time_seen) continue;
      open.time_seen = true;
      summary.tracks[open.index].start_time.emplace();
      time_capture_.push_back(open.index);
    }
  } else if (name.local == "ele") {
    if (open_point_ && depth_ == open_point_depth_ + 1) elevation_capture_.emplace();
  } else if (name.local == "trkseg") {
    for (OpenTrack& open : open_tracks_) {
      // Forgetting the last point keeps the gap between two segments out of the length.
      open.last_point.reset();
      open.pieces.segment_started();
    }
  } else if (name.local == "trkpt") {
    std::optional<double> latitude, longitude;
    for (xml::AttributeView a : attributes) {
      if (!a.name.ns.empty()) continue;
      if (a.name.local == "lat") latitude = angle(a.value);
      if (a.name.local == "lon") longitude = angle(a.value);
    }
    // Asked before the depth is set, or an outermost point would count as inside itself.
    const bool inner = piece_point_depth_.has_value();
    if (cuts && !inner) piece_point_depth_ = depth_;
    for (OpenTrack& open : open_tracks_) {
      TrackSummary& track = summary.tracks[open.index];
      ++track.points;
      std::optional<double> step;
      if (latitude && longitude) {
        const std::pair<double, double> point{*latitude, *longitude};
        // A point without a place leaves last_point as it was, so the next step runs from the last
        // point that had one.
        if (open.last_point) step = distance(*open.last_point, point);
        open.last_point = point;
      }
      if (step) track.length += *step;
      if (!cuts) continue;
      if (inner) open.pieces.inner_point();
      else open.pieces.point_started(step);
    }
    open_point_.reset();
    if (latitude && longitude) {
      open_point_ = TrackPoint{static_cast<float>(*latitude / radians_per_degree),
                               static_cast<float>(*longitude / radians_per_degree)};
      open_point_depth_ = depth_;
    }
  }
}

void SourceSurvey::record_metadata_element(xml::NameView name, xml::Attributes attributes) {
  summary.head.elements.push_back(copy_element(name, attributes, depth_, summary.head_usage));
  open_metadata_.push_back(summary.head.elements.size() - 1);
  head_text_element_ = open_metadata_.back();
  head_text_trailing_ = false;
}

void SourceSurvey::end_element() {
  // A start tag would have dropped the capture, so this is the end tag of the ele itself. Text
  // that is not a finite number leaves the point without an elevation.
  if (elevation_capture_ && open_point_) {
    const std::string_view value = text::trim_white_space(*elevation_capture_);
    float elevation = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), elevation);
    if (error == std::errc() && end == value.data() + value.size() && std::isfinite(elevation)) {
      open_point_->elevation = elevation;
    }
  }
  elevation_capture_.reset();
  point_time_capture_ = false;
  name_capture_.reset();
  keep_type();
  time_capture_.clear();
  head_text_element_.reset();
  // Must come before the track that ends at this tag joins tracks_ending_, or its range would stop
  // at its own end tag and lose the tag and the trailing text.
  if (!tracks_ending_.empty()) end_track_ranges();
  open_starts_.pop_back();
  // Now depth_ is again what it was when this element started, so the depths stored then can be
  // compared: a trkpt stored at depth 3 raised it to 4, and its end tag brings it back to 3.
  --depth_;
  if (piece_point_depth_ && depth_ == *piece_point_depth_) {
    for (OpenTrack& open : open_tracks_) open.pieces.point_ended(point_time_);
    piece_point_depth_.reset();
    point_time_.reset();
  }
  if (depth_ == 0) summary.root_end_tag_begin = current_tag().begin;
  if (open_point_ && depth_ == open_point_depth_) {
    for (OpenTrack& open : open_tracks_) {
      // The length so far includes the step to this point, which was added at its start tag.
      open_point_->distance = static_cast<float>(summary.tracks[open.index].length);
      open.outline.add(*open_point_, current_tag().end, outline_gap_);
    }
    open_point_.reset();
  }
  if (!open_metadata_.empty()) {
    // Text after this end tag belongs to the element just closed, as its trailing text, until the
    // next tag.
    head_text_element_ = open_metadata_.back();
    head_text_trailing_ = true;
    open_metadata_.pop_back();
  }
  if (!open_tracks_.empty() && open_tracks_.back().depth == depth_) {
    OpenTrack& ended = open_tracks_.back();
    // usage is moved from only where it differs from the last track's; otherwise the older object
    // is shared.
    if (!last_usage_ || !(*last_usage_ == ended.usage)) {
      last_usage_ = std::make_shared<const xml::NamespaceUsage>(std::move(ended.usage));
    }
    summary.tracks[ended.index].usage = last_usage_;
    summary.tracks[ended.index].outline = ended.outline.end();
    summary.tracks[ended.index].cut = ended.pieces.pieces();
    tracks_ending_.push_back(ended.index);
    open_tracks_.pop_back();
    // Inside an outer track no cut can be made. open_starts_ has already lost the ended track's
    // entry, so the copy holds just the elements around it, and the counts match the same spot.
    if (open_tracks_.empty()) {
      cut_ = current_tag().end;
      open_at_cut_ = open_starts_;
      tracks_at_cut_ = summary.tracks.size();
      bindings_at_cut_ = summary.bindings.size();
    }
  }
}

void SourceSurvey::end_track_ranges() {
  for (std::size_t track : tracks_ending_) summary.tracks[track].bytes.end = current_tag().begin;
  tracks_ending_.clear();
}

void SourceSurvey::text(std::string_view data) {
  // Text may come in several calls, so each capture appends. The name is made only here, so an
  // empty name element leaves none.
  if (name_capture_) {
    std::optional<std::string>& name = summary.tracks[*name_capture_].name;
    if (!name) name.emplace();
    name->append(data);
    // Cutting at each call keeps the memory bounded however long the text runs.
    if (name->size() > longest_uncut_name) *name = name_part_for_stem(*name);
  }
  if (type_capture_) {
    type_text_.append(data);
    if (type_text_.size() > longest_uncut_name) type_text_ = name_part_for_stem(type_text_);
  }
  if (elevation_capture_ && elevation_capture_->size() < longest_elevation) {
    // Takes only what still fits: with 60 bytes held, 4 of the next 10 are kept.
    elevation_capture_->append(data.substr(0, longest_elevation - elevation_capture_->size()));
  }
  if (point_time_capture_ && point_time_->size() < longest_time) {
    point_time_->append(data.substr(0, longest_time - point_time_->size()));
  }
  for (std::size_t track : time_capture_) {
    std::string& time = *summary.tracks[track].start_time;
    if (time.size() < longest_time) time.append(data.substr(0, longest_time - time.size()));
  }
  if (head_text_element_) {
    xml::Element& element = summary.head.elements[*head_text_element_];
    (head_text_trailing_ ? element.trailing_text : element.leading_text).append(data);
  }
}

void SourceSurvey::namespace_declaration(std::string_view prefix, std::string_view uri) {
  // This relies on the root's declarations coming before its start_element call, while depth_ is
  // still 0.
  if (framed_ && depth_ == 0) return;
  declarations_.add(prefix, uri);
}

void DeclarationRecord::add(std::string_view prefix, std::string_view uri) {
  if (summary_.unrecorded_prefix) return;
  if (xml::is_generated_prefix_form(prefix)) {
    summary_.unrecorded_prefix = std::string(prefix);
    return;
  }
  if (made_.prefix_of(uri) == prefix) return;  // bound both ways already
  made_.register_binding(prefix, uri);
  summary_.bindings.push_back({std::string(prefix), std::string(uri)});
}

Salvage SourceSurvey::salvage(const platform::SourceFile& file) const {
  if (tracks_at_cut_ == 0) return {};
  const std::string start = xml::read_bytes(file, 0, 2);
  // UTF-16 shows as a byte order mark or as a "<" beside a zero byte. The explicit lengths are
  // needed because a literal with a zero byte would otherwise end there.
  if (start == "\xFE\xFF" || start == "\xFF\xFE" || start == std::string("\0<", 2) || start == std::string("<\0", 2)) {
    return {};
  }
  Salvage salvage{tracks_at_cut_, {cut_, {}}, bindings_at_cut_};
  // Innermost first, as end tags must nest. The names are read from the file again because only
  // the offsets of the start tags were kept.
  for (auto open = open_at_cut_.rbegin(); open != open_at_cut_.rend(); ++open) {
    // The name as its start tag writes it: up to the white space, "/" or ">" after it.
    std::string name;
    // Starts just past the "<" and reads 256 bytes at a time until the name ends, so its length
    // has no limit; an empty read at the end of the file stops the loop.
    for (std::uint64_t at = *open + 1;; at += 256) {
      const std::string bytes = xml::read_bytes(file, at, at + 256);
      const std::size_t end = bytes.find_first_of(" \t\r\n/>");
      name += bytes.substr(0, end);
      if (end != std::string::npos || bytes.empty()) break;
    }
    salvage.document.closing += "</" + name + ">";
  }
  return salvage;
}

}  // namespace split
