#include "split/piece_reader.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "platform/files.h"
#include "split/file_head.h"
#include "split/writer_form.h"
#include "xml/writer.h"

namespace split {
namespace {

// What is written goes to memory: the writer's own buffer need not be large.
constexpr std::size_t writer_buffer_size = 4096;

}  // namespace

// The file of the track being written. Its root's declarations are left out of what is
// held, and put in at `declarations_at` when the file is written.
struct PieceReader::Writing final : xml::Sink {
  Writing(OutputFolder& folder, std::string& held, const xml::PrefixRegistry& registry,
          const xml::NamespaceUsage& head_usage, const xml::DocumentPrefixes& head_prefixes)
      : folder(folder), held(held), registry(registry), head_usage(head_usage), prefixes(head_prefixes),
        writer(*this, prefixes, platform::native_line_break, writer_buffer_size) {
    held.clear();  // of a track given up
  }

  void write(std::string_view bytes) override {
    if (file) return file->write(bytes);
    if (error) return;
    held.append(bytes);
    if (held.size() > most_bytes_held) write_held();
  }

  // Gives every namespace that the track has met so far its prefix.
  void choose_prefixes(const xml::NamespaceUsage& track_usage) {
    const bool element_in_no_namespace =
        head_usage.has_element_in_no_namespace() || track_usage.has_element_in_no_namespace();
    for (; uses_chosen < track_usage.uses().size(); ++uses_chosen) {
      prefixes.add(track_usage.uses()[uses_chosen], element_in_no_namespace, registry);
    }
  }

  // Creates the temporary file and writes what is held into it.
  void write_held() {
    TrackOutput created = folder.create_temporary();
    error = std::move(created.error);
    file = std::move(created.file);
    if (file) {
      xml::StringSink declarations;
      xml::XmlWriter declaring(declarations, prefixes, platform::native_line_break, writer_buffer_size);
      declaring.namespace_declarations();
      declaring.flush();
      held.insert(declarations_at, declarations.text);  // so that a small file is one write
      file->write(held);
      declared = prefixes.bindings().size();
    }
    held.clear();
  }

  OutputFolder& folder;
  std::string& held;  // its capacity stays for the next track
  const xml::PrefixRegistry& registry;
  const xml::NamespaceUsage& head_usage;  // of the root and metadata
  xml::DocumentPrefixes prefixes;
  std::size_t uses_chosen = 0;  // of the track's uses
  xml::XmlWriter writer;
  std::size_t declarations_at = 0;
  std::unique_ptr<OutputFile> file;
  std::optional<std::string> error;
  std::size_t declared = 0;
};

PieceReader::PieceReader(bool details, TrackPieceChoice pieces, const PieceSource& source,
                         const PieceReader* first_piece, const xml::PrefixRegistry& registry,
                         const std::vector<bool>& chosen, std::size_t first_track, OutputFolder& folder,
                         std::string& held)
    : SourceSurvey(details, first_piece != nullptr, source.file.stamp().size, pieces),
      source_(source),
      first_piece_(first_piece),
      registry_(registry),
      chosen_(chosen),
      first_track_(first_track),
      folder_(folder),
      held_(held),
      copying_works_(source.utf8 && (!first_piece || first_piece->copying_works_)) {
  held_.clear();
}

void PieceReader::namespace_declaration(std::string_view prefix, std::string_view uri) {
  if (depth_ == 0 && !first_piece_) root_declarations_.push_back({std::string(prefix), std::string(uri)});
  SourceSurvey::namespace_declaration(prefix, uri);
}

PieceReader::~PieceReader() = default;

void PieceReader::settle_head() {
  if (first_piece_ || settled_registry_) return;
  settled_registry_ = registry_;
  for (const Binding& binding : summary.bindings) settled_registry_->register_binding(binding.prefix, binding.uri);
  metadata_at_first_track_ = summary.has_metadata;
}

void PieceReader::start_element(xml::NameView name, xml::Attributes attributes) {
  if (track_ended_) finish_track();
  if (depth_ == 0) root_ns_ = name.ns;
  if (depth_ == 1 && is_track(name, depth_, root_ns_)) {
    settle_head();
    const std::size_t track = first_track_ + summary.tracks.size();
    if (!chosen_.empty() && !(track < chosen_.size() && chosen_[track])) {
      written.emplace_back();
    } else if (copying_works_) {
      copied_from_ = in_file(current_tag().begin);
    } else {
      start_writing();
    }
  }
  SourceSurvey::start_element(name, attributes);
  if (writing_) {
    Writing& w = *writing_;
    w.choose_prefixes(open_track_usage());
    w.writer.start_element(name);
    for (xml::AttributeView a : attributes) w.writer.attribute(a.name, a.value);
  }
  ++depth_;
}

void PieceReader::end_element() {
  if (track_ended_) finish_track();
  SourceSurvey::end_element();
  --depth_;
  if (writing_) writing_->writer.end_element();
  track_ended_ = depth_ == 1 && (writing_ || copied_from_);
}

// A track's trailing text ends at the next tag: its file can then be completed.
void PieceReader::finish_track() {
  track_ended_ = false;
  if (copied_from_) {
    const std::uint64_t begin = *std::exchange(copied_from_, std::nullopt);
    copy_track(begin, in_file(current_tag().begin));
  } else {
    finish_writing();
  }
  // Its pieces are known only now: what was written of it goes.
  if (summary.tracks.back().pieces()) written.back() = {{}, nullptr, WayReason::several_pieces};
}

void PieceReader::text(std::string_view data) {
  if (SourceSurvey::wants_text()) SourceSurvey::text(data);
  if (writing_) writing_->writer.text(data);
}

void PieceReader::start_writing() {
  const SourceSummary& source = head();
  if (!head_prefixes_) {
    head_prefixes_.emplace();
    for (const xml::NamespaceUsage::Use& use : source.head_usage.uses()) {
      head_prefixes_->add(use, source.head_usage.has_element_in_no_namespace(), registry());
    }
  }
  writing_ = std::make_unique<Writing>(folder_, held_, registry(), source.head_usage, *head_prefixes_);
  write_head(source);
}

void PieceReader::copy_track(std::uint64_t begin, std::uint64_t end) {
  const SourceSummary& source = head();
  xml::NamespaceUsage usage = source.head_usage;
  usage.append(*summary.tracks.back().usage);
  writing_ = std::make_unique<Writing>(folder_, held_, registry(), source.head_usage,
                                       xml::choose_prefixes(usage, registry()));
  write_head(source);
  // The prefixes the source binds as the file does; a name without one is written without
  // one where the source's default namespace, if any, is the file's too.
  const xml::DocumentPrefixes& prefixes = writing_->prefixes;
  std::vector<std::string> same_prefixes;
  bool unprefixed = true;
  for (const Binding& declared : root_declarations()) {
    const bool same = prefixes.has(declared.uri) && prefixes.prefix_of(declared.uri) == declared.prefix;
    if (declared.prefix.empty()) {
      unprefixed = declared.uri.empty() || same;
    } else if (same) {
      same_prefixes.push_back(declared.prefix);
    }
  }
  WriterForm form(std::move(same_prefixes), unprefixed);
  // Read a buffer at a time, each up to the last tag that starts in it.
  std::string bytes;
  for (std::uint64_t at = begin; copying_works_ && at < end;) {
    const std::uint64_t next = std::min(end, at + copy_buffer_size);
    const std::size_t kept = bytes.size();
    bytes.resize(kept + (next - at));
    std::error_code error;
    const std::int64_t read = source_.file.read_at(bytes.data() + kept, next - at, at, error);
    const std::size_t upto = next < end ? bytes.rfind('<') : bytes.size();
    if (read != static_cast<std::int64_t>(next - at) || upto == std::string::npos || upto == 0 ||
        !form.holds(std::string_view(bytes).substr(0, upto))) {
      copying_works_ = false;
    } else {
      writing_->writer.verbatim(std::string_view(bytes).substr(0, upto));
      bytes.erase(0, upto);
    }
    at = next;
  }
  if (copying_works_) return finish_writing();
  writing_.reset();  // with what it wrote
  written.emplace_back().copy_again = WayReason::not_in_writers_form;
}

void PieceReader::write_head(const SourceSummary& source) {
  Writing& w = *writing_;
  // The declarations are put in once the track's namespaces are known.
  write_file_head(w.writer, source, [&] {
    w.writer.flush();
    w.declarations_at = w.held.size();
  });
}

void PieceReader::finish_writing() {
  std::unique_ptr<Writing> w = std::move(writing_);
  w->writer.end_element();
  if (!w->file && !w->error) w->write_held();
  if (w->file) {
    w->error = w->file->finish();
    if (w->error) {
      w->file.reset();  // a file that could not be written whole is removed
    } else {
      folder_.flush_early(*w->file);
    }
  }
  WrittenTrack& done = written.emplace_back();
  const std::vector<xml::PrefixBinding>& prefixes = w->prefixes.bindings();
  if (!last_prefixes_ || *last_prefixes_ != prefixes) last_prefixes_ = std::make_shared<const std::vector<xml::PrefixBinding>>(prefixes);
  done.prefixes = last_prefixes_;
  if (w->declared != prefixes.size()) done.copy_again = WayReason::namespace_after_written_out;
  done.output = {std::move(w->file), std::move(w->error)};
}

}  // namespace split
