// One piece of a source, read once: surveyed as the survey surveys a whole source, and
// each chosen track written at once into a temporary file of its own, before the rest of
// the source is known. What the rest could still change is guessed: the metadata and the
// prefix registry are taken as the source's first piece has them at its first track, and
// the guess is kept with each file, to be checked once the whole source is known.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "split/output_files.h"
#include "split/source_survey.h"
#include "split/split_way.h"
#include "xml/namespace_prefixes.h"
#include "xml/prefix_registry.h"

namespace split {

// A track is held in memory until its end, when the namespaces it uses, which its root
// declares, are known; a longer one is written out from here on, on the guess that it
// meets no namespace after this.
constexpr std::size_t most_bytes_held = 8 << 20;
// A track copied as it stands is read this much at a time.
constexpr std::uint64_t copy_buffer_size = 1 << 20;
// The most that one thread's piece readers hold at once: a held track while its buffer
// grows (the old buffer and the new one twice its size), and the bytes being copied.
constexpr std::uint64_t most_bytes_of_a_piece_thread = 3 * most_bytes_held + 2 * copy_buffer_size;

// A track's file as a piece's read wrote it.
struct WrittenTrack {
  TrackOutput output;
  // The prefixes it was written with, in order of first use; tracks in a row that use the
  // same share them.
  std::shared_ptr<const std::vector<xml::PrefixBinding>> prefixes;
  // Why the file is not the track's, where it is not: a long track was written out before
  // its end and met a namespace after that, which its root does not declare; or its bytes,
  // to be copied as they stand, turned out not to be in the writer's form; or it is cut in
  // track pieces, which only the exact way writes.
  std::optional<WayReason> copy_again;
};

// Where a piece's read lies in its source.
struct PieceSource {
  const platform::SourceFile& file;
  std::uint64_t read_start;  // the offset in the file of the piece's first byte read after the frame
  std::uint64_t frame_size;  // the bytes read before the piece's own, of the source's start
  bool utf8;                 // whether the source's bytes are UTF-8, as every written file is
};

class PieceReader final : public SourceSurvey {
 public:
  // The piece's first track is `first_track` of the source, or the reader's guess of it;
  // `chosen` says by position which tracks are written (empty: all). `first_piece` is the
  // reader of the source's first piece, done before this one starts; nullptr in that piece,
  // whose registry is `registry` until its first track settles it. A track that `pieces` cuts
  // in several is left to the exact way. A track is held in
  // `held` until it can be written, which one thread's readers share.
  PieceReader(bool details, TrackPieceChoice pieces, const PieceSource& source, const PieceReader* first_piece,
              const xml::PrefixRegistry& registry, const std::vector<bool>& chosen, std::size_t first_track,
              OutputFolder& folder, std::string& held);
  // Files not complete (the read was cut short) are removed.
  ~PieceReader();

  void start_element(xml::NameView name, xml::Attributes attributes) override;
  void end_element() override;
  void text(std::string_view data) override;
  bool wants_text() const override { return SourceSurvey::wants_text() || writing_; }
  void namespace_declaration(std::string_view prefix, std::string_view uri) override;
  void document_type_declaration() override {
    SourceSurvey::document_type_declaration();
    document_type_seen_ = true;
  }
  // Whether the piece held a document type declaration, after which no track stands alone.
  bool document_type_seen() const { return document_type_seen_; }

  // By the piece's tracks; tracks not chosen have neither file nor error.
  std::vector<WrittenTrack> written;

  // In the first piece, at its first track or at its end: the metadata and the registry that
  // every piece's tracks are written with are those known now.
  void settle_head();
  // Of the first piece: whether its tracks were written with the metadata the source has.
  bool metadata_guessed_right() const { return summary.has_metadata == metadata_at_first_track_; }

 private:
  struct Writing;

  const SourceSummary& head() const { return first_piece_ ? first_piece_->summary : summary; }
  const xml::PrefixRegistry& registry() const {
    return first_piece_ ? *first_piece_->settled_registry_ : *settled_registry_;
  }
  // A track is written event by event, or where the tracks before it were in the
  // writer's form, copied as its bytes stand once it has ended.
  void start_writing();
  void write_head(const SourceSummary& source);
  void finish_track();
  void copy_track(std::uint64_t begin, std::uint64_t end);
  void finish_writing();
  std::uint64_t in_file(std::uint64_t read_offset) const {
    return read_offset - source_.frame_size + source_.read_start;
  }
  const std::vector<Binding>& root_declarations() const {
    return first_piece_ ? first_piece_->root_declarations_ : root_declarations_;
  }

  const PieceSource source_;
  const PieceReader* const first_piece_;
  const xml::PrefixRegistry& registry_;
  const std::vector<bool>& chosen_;
  const std::size_t first_track_;
  OutputFolder& folder_;
  std::string& held_;
  // In the first piece, from its first track on: the registry as the declarations before
  // that track leave it, and whether the metadata came before it.
  std::optional<xml::PrefixRegistry> settled_registry_;
  bool metadata_at_first_track_ = false;
  std::string root_ns_;
  std::size_t depth_ = 0;
  std::unique_ptr<Writing> writing_;
  std::optional<std::uint64_t> copied_from_;  // where the track being copied starts in the file
  bool track_ended_ = false;  // the track written or copied has ended; its trailing text goes on
  bool copying_works_;        // the tracks copied so far were all in the writer's form
  bool document_type_seen_ = false;
  std::vector<Binding> root_declarations_;  // in the first piece
  std::shared_ptr<const std::vector<xml::PrefixBinding>> last_prefixes_;
  std::optional<xml::DocumentPrefixes> head_prefixes_;  // of the root and metadata, which every track's file has
};

}  // namespace split
