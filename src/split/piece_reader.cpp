#include "split/piece_reader.h"

#include "platform/files.h"
#include "xml/writer.h"

namespace split {
namespace {

// A track is held in memory until its end, when the namespaces it uses, which its root
// declares, are known; a longer one is written out from here on, on the guess that it
// meets no namespace after this.
constexpr std::size_t most_bytes_held = 8 << 20;
// What is written goes to memory: the writer's own buffer need not be large.
constexpr std::size_t writer_buffer_size = 4096;

}  // namespace

// The file of the track being written. Its root's declarations are left out of what is
// held, and put in at `declarations_at` when the file is written.
struct PieceReader::Writing final : xml::Sink {
  Writing(OutputFolder& folder, std::string& held, const xml::PrefixRegistry& registry,
          const xml::NamespaceUsage& head_usage, const xml::DocumentPrefixes& head_prefixes)
      : folder(folder), held(held), registry(registry), head_usage(head_usage), prefixes(head_prefixes),
        writer(*this, prefixes, platform::native_line_break, writer_buffer_size) {}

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

PieceReader::PieceReader(bool details, const PieceReader* first_piece, const xml::PrefixRegistry& registry,
                         const std::vector<bool>& chosen, std::size_t first_track, OutputFolder& folder,
                         std::string& held)
    : SourceSurvey(details, first_piece != nullptr),
      first_piece_(first_piece),
      registry_(registry),
      chosen_(chosen),
      first_track_(first_track),
      folder_(folder),
      held_(held) {
  held_.clear();
}

PieceReader::~PieceReader() = default;

void PieceReader::settle_head() {
  if (first_piece_ || settled_registry_) return;
  settled_registry_ = registry_;
  for (const Binding& binding : summary.bindings) settled_registry_->register_binding(binding.prefix, binding.uri);
  metadata_at_first_track_ = summary.has_metadata;
}

void PieceReader::start_element(xml::NameView name, xml::Attributes attributes) {
  if (writing_ && track_ended_) finish_writing();
  if (depth_ == 0) root_ns_ = name.ns;
  if (depth_ == 1 && is_track(name, depth_, root_ns_)) {
    settle_head();
    const std::size_t track = first_track_ + summary.tracks.size();
    if (chosen_.empty() || (track < chosen_.size() && chosen_[track])) {
      start_writing();
    } else {
      written.emplace_back();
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
  if (writing_ && track_ended_) finish_writing();
  SourceSurvey::end_element();
  --depth_;
  if (writing_) {
    writing_->writer.end_element();
    track_ended_ = depth_ == 1;
  }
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
  Writing& w = *writing_;
  const xml::Element& root = source.head.elements.at(0);
  w.writer.declaration();
  w.writer.start_element(root.name.view());
  w.writer.flush();
  w.declarations_at = w.held.size();
  for (const xml::Attribute& a : root.attributes) w.writer.attribute(a.name.view(), a.value);
  if (source.has_metadata) xml::write_subtree(w.writer, source.head, 1);
}

// A track's trailing text ends at the next tag: its file is then complete.
void PieceReader::finish_writing() {
  std::unique_ptr<Writing> w = std::move(writing_);
  track_ended_ = false;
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
  done.declares_all = w->declared == prefixes.size();
  done.output = {std::move(w->file), std::move(w->error)};
}

}  // namespace split
