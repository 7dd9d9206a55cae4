#include "split/split_source.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <new>
#include <optional>
#include <variant>
#include <vector>

#include "platform/files.h"
#include "split/batch_naming.h"
#include "split/exact_way.h"
#include "split/output_files.h"
#include "split/read_in_pieces.h"
#include "split/source_survey.h"
#include "split/track_files.h"
#include "split/worker_pool.h"
#include "xml/reader.h"

namespace split {
namespace {

// Copying tracks again each alone parses the bytes around the tracks again for each one, and
// keeps them in memory meanwhile: they must be few.
constexpr std::uint64_t most_bytes_around_tracks = 1 << 16;

bool can_copy_tracks_alone(const SourceSummary& summary, std::uint64_t source_size) {
  const xml::DocumentBytes& document = summary.document;
  const std::uint64_t size = std::min(source_size, document.end) + document.closing.size();
  return summary.tracks_stand_alone && summary.root_start_tag_end <= most_bytes_around_tracks &&
         size >= summary.root_end_tag_begin && size - summary.root_end_tag_begin <= most_bytes_around_tracks;
}

}  // namespace

ListedVersion listed_version(const SurveyedSource& surveyed) {
  return {surveyed.stamp, surveyed.error ? surveyed.salvage.tracks : surveyed.summary.tracks.size()};
}

SurveyedSource survey_source(const platform::SourceFile& file, bool details,
                             const std::function<void(std::uint64_t bytes_read)>& between_chunks,
                             const xml::DocumentBytes& document, TrackPieceChoice pieces) {
  SurveyedSource surveyed{file.stamp(), {}, std::nullopt, {}};
  SourceSurvey survey(details, false, file.stamp().size, pieces);
  try {
    xml::read_file(file, survey, between_chunks, document);
  } catch (const xml::ReadError& e) {
    // A file that changed while it was read, most often one still being copied, is told so.
    surveyed.error = file.stamp() != surveyed.stamp ? e.with_cause(xml::ReadError::Cause::still_being_written) : e;
    // Only a document that breaks can be cut; a file that cannot be read cannot.
    if (e.position().line > 0) surveyed.salvage = survey.salvage(file);
  }
  surveyed.summary = std::move(survey.summary);
  surveyed.summary.document = document;
  return surveyed;
}

namespace {

// Records the first `count` bindings of `summary` in `registry`; the prefix of the form
// kept for generated prefixes that was not recorded after them, where there was one.
std::optional<std::string> record_bindings(const SourceSummary& summary, std::size_t count,
                                           xml::PrefixRegistry& registry) {
  for (std::size_t i = 0; i < count; ++i) registry.register_binding(summary.bindings[i].prefix, summary.bindings[i].uri);
  if (count < summary.bindings.size()) return std::nullopt;
  return summary.unrecorded_prefix;
}

// The survey the split goes by: that of the whole source that `surveyed_of` reads; for a
// broken source that is to be salvaged, that of the source cut after its last whole track.
// Nothing where the source cannot be split, which the listener has been told. Declarations
// are recorded in document order up to the break, or for a source being salvaged up to the
// cut, as a read of the cut source records them.
const SurveyedSource* settled_survey(const std::function<const SurveyedSource*(const xml::DocumentBytes&)>& surveyed_of,
                                     const SplitChoices& choices, xml::PrefixRegistry& registry,
                                     SplitListener& listener) {
  const SurveyedSource* surveyed = surveyed_of({});
  if (const std::optional<xml::ReadError>& error = surveyed->error) {
    const Salvage& salvage = surveyed->salvage;
    const bool salvageable = salvage.tracks >= 2;
    const bool salvaging = choices.salvage && salvageable;
    std::optional<std::string> unrecorded =
        record_bindings(surveyed->summary, salvaging ? salvage.bindings : surveyed->summary.bindings.size(), registry);
    listener.namespace_warning(unrecorded ? NamespaceWarning{unrecorded, std::nullopt}
                                          : NamespaceWarning{std::nullopt, *error});
    if (!salvaging) {
      listener.read_failed(*error, salvageable ? salvage.tracks : 0);
      return nullptr;
    }
    listener.salvaging(*error, salvage.tracks);
    surveyed = surveyed_of(xml::DocumentBytes(salvage.document));
    if (surveyed->error) {  // the cut source is no document either
      listener.read_failed(*surveyed->error, 0);
      return nullptr;
    }
  }
  if (std::optional<std::string> unrecorded =
          record_bindings(surveyed->summary, surveyed->summary.bindings.size(), registry)) {
    listener.namespace_warning({unrecorded, std::nullopt});
  }
  return surveyed;
}


// The stem of the file of piece `piece` (from 0) of track `i`, as `pattern` makes it. A track
// cut in several pieces gives each the fields of the track, with the piece's number and its
// own first time, named by piece_pattern.
std::string stem_of_file(const SourceSummary& summary, std::size_t i, std::size_t piece, const std::string& pattern,
                         const std::function<std::string(std::string_view name)>& stem_of,
                         const std::string& source_stem, bool details) {
  NameFields fields = track_name_fields(summary, i, stem_of, source_stem, details);
  const TrackSummary& track = summary.tracks[i];
  if (!track.pieces()) return stem_from_pattern(pattern, fields);
  fields.piece = piece + 1;
  fields.date.reset();
  fields.time.reset();
  const std::optional<std::string>& start_time = (*track.pieces())[piece].start_time;
  if (details && start_time) set_first_time(fields, *start_time);
  return stem_from_pattern(piece_pattern(pattern), fields);
}

// Whether each file of `files` is written, as `choices` chose tracks and their pieces;
// SourceChanged where they were chosen of a source whose tracks were otherwise.
std::vector<bool> chosen_files(const SplitChoices& choices, const SourceSummary& summary, const TrackFiles& files) {
  const std::size_t found = summary.tracks.size();
  if (!choices.chosen.empty() && choices.chosen.size() != found) throw SourceChanged();  // chosen from another version
  std::vector<bool> chosen(files.size(), true);
  if (choices.chosen.empty() && choices.chosen_pieces.empty()) return chosen;
  for (std::size_t track = 0; track < found; ++track) {
    if (choices.chosen.empty() || choices.chosen[track]) continue;
    std::fill(chosen.begin() + static_cast<std::ptrdiff_t>(files.first(track)),
              chosen.begin() + static_cast<std::ptrdiff_t>(files.end(track)), false);
  }
  for (const auto& [track, pieces] : choices.chosen_pieces) {
    if (track >= found || files.end(track) - files.first(track) != pieces.size()) throw SourceChanged();
    if (!choices.chosen.empty() && !choices.chosen[track]) continue;
    std::copy(pieces.begin(), pieces.end(), chosen.begin() + static_cast<std::ptrdiff_t>(files.first(track)));
  }
  return chosen;
}

// Whether each chosen track that the fast way wrote must be copied again: the read could not
// write it, or wrote it with prefixes that the whole source's declarations choose otherwise.
// `reasons` counts them by why they must.
std::vector<bool> written_wrong(const std::vector<WrittenTrack>& written, const SourceSummary& summary,
                                const std::vector<bool>& chosen, const xml::PrefixRegistry& registry,
                                std::map<WayReason, std::size_t>& reasons) {
  std::vector<bool> wrong(chosen.size());
  auto copy_again = [&](std::size_t track, WayReason reason) {
    wrong[track] = true;
    ++reasons[reason];
  };
  // Most tracks in a row use the same namespaces and were written alike: one choice serves.
  const xml::NamespaceUsage* last_usage = nullptr;
  const std::vector<xml::PrefixBinding>* last_written = nullptr;
  bool last_right = false;
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    const WrittenTrack& track = written[i];
    if (!chosen[i]) continue;
    if (track.copy_again) {
      copy_again(i, *track.copy_again);
      continue;
    }
    if (!track.output.file) continue;  // a track that failed is reported as it failed
    const xml::NamespaceUsage& usage = *summary.tracks[i].usage;
    if (last_usage != &usage || last_written != track.prefixes.get()) {
      xml::NamespaceUsage all = summary.head_usage;
      all.append(usage);
      last_right = xml::choose_prefixes(all, registry).bindings() == *track.prefixes;
      last_usage = &usage;
      last_written = track.prefixes.get();
    }
    if (!last_right) copy_again(i, WayReason::prefixes_chosen_later);
  }
  return wrong;
}

// One split, as split_source says.
class SourceSplit {
 public:
  // Every read is of `file`: whatever becomes of the source's path meanwhile, the run reads
  // one file. Whether that file itself changed is asked after each read and before each
  // file is named.
  SourceSplit(const std::filesystem::path& source, const platform::SourceFile& file,
              const std::filesystem::path& folder, xml::PrefixRegistry& registry,
              const std::function<std::string(std::string_view name)>& stem_of, SplitListener& listener,
              const SplitChoices& choices, WayAsked asked)
      : file_(file),
        source_stem_(stem_of(platform::path_to_utf8(source.stem()))),
        at_start_(file.stamp()),
        registry_(registry),
        stem_of_(stem_of),
        listener_(listener),
        choices_(choices),
        asked_(asked),
        names_need_details_(pattern_needs_details(choices.name_pattern)),
        details_(names_need_details_ || choices.details),
        output_folder_(folder) {}

  // Its figures but for the record of the last split.
  SplitFigures run(const std::optional<ListedVersion>& listed);

 private:
  void check_unchanged() const {
    if (file_.stamp() != at_start_) throw SourceChanged();
  }
  void report_progress(double share) {
    progress_.share = std::clamp(share, progress_.share, 1.0);
    listener_.progress(progress_);
  }
  // After each buffer of a read, with the bytes read so far.
  void buffer_read(std::uint64_t bytes_read);
  // The fast way's read of `document`, where that way is chosen and does not give up; the
  // choice is made before the read and again when it gives up.
  std::optional<PiecesRead> read_fast(const xml::DocumentBytes& document);
  // The survey of `document` that its fast read made, or else one made here.
  const SurveyedSource* surveyed_of(const xml::DocumentBytes& document);
  // Copies the `chosen` files of `summary`'s tracks and names them.
  void copy(const SourceSummary& summary, const TrackFiles& files, const std::vector<bool>& chosen,
            std::size_t chosen_count);

  const platform::SourceFile& file_;
  const std::string source_stem_;  // for the names that show it
  const platform::SourceFile::Stamp at_start_;
  xml::PrefixRegistry& registry_;
  const std::function<std::string(std::string_view name)>& stem_of_;
  SplitListener& listener_;
  const SplitChoices& choices_;
  const WayAsked asked_;
  const bool names_need_details_, details_;
  OutputFolder output_folder_;
  const SplitThreads threads_ = split_threads();
  Progress progress_;
  // A read of the source is this share of the split: half where a copy follows, nearly all
  // where it writes the files itself.
  double read_share_ = 0.5;
  SplitFigures figures_;
  std::optional<PiecesRead> read_once_;
  std::optional<SurveyedSource> made_here_;
};

void SourceSplit::buffer_read(std::uint64_t bytes_read) {
  if (listener_.stop_requested()) throw Stopped();
  listener_.between_chunks();
  // Until the survey knows the tracks' bytes, the copy is reckoned as large as the source.
  progress_.done = bytes_read;
  progress_.total = at_start_.size;
  if (at_start_.size > 0) {
    report_progress(read_share_ * static_cast<double>(bytes_read) / static_cast<double>(at_start_.size));
  }
}

std::optional<PiecesRead> SourceSplit::read_fast(const xml::DocumentBytes& document) {
  figures_.way = choose_way(asked_, file_.is_open());
  if (figures_.way.way != Way::fast) return std::nullopt;
  std::variant<PiecesRead, WayReason> read = WayReason::memory;  // the exact way holds less
  read_share_ = 0.95;
  try {
    read = read_in_pieces({file_, document, details_, choices_.pieces, choices_.chosen, registry_, output_folder_,
                           asked_ == WayAsked::smallest_pieces ? 1 : default_piece_bytes, threads_.readers,
                           [this](std::uint64_t bytes_read) { buffer_read(bytes_read); },
                           [this] { return listener_.stop_requested(); }});
  } catch (const std::bad_alloc&) {
  }
  read_share_ = 0.5;
  check_unchanged();
  if (const WayReason* gave_up = std::get_if<WayReason>(&read)) {
    figures_.way = choose_way(asked_, true, *gave_up);
    return std::nullopt;
  }
  return std::move(std::get<PiecesRead>(read));
}

const SurveyedSource* SourceSplit::surveyed_of(const xml::DocumentBytes& document) {
  if ((read_once_ = read_fast(document))) return &read_once_->surveyed;
  made_here_ = survey_source(
      file_, details_, [this](std::uint64_t bytes_read) { buffer_read(bytes_read); }, document, choices_.pieces);
  check_unchanged();  // what a read of a source that changed meanwhile found is of no version of it
  return &*made_here_;
}

SplitFigures SourceSplit::run(const std::optional<ListedVersion>& listed) {
  output_folder_.start_workers(threads_);
  const SurveyedSource* surveyed = settled_survey(
      [this](const xml::DocumentBytes& document) { return surveyed_of(document); }, choices_, registry_, listener_);
  if (!surveyed) return figures_;
  const SourceSummary& summary = surveyed->summary;
  if (listed && listed->tracks != summary.tracks.size()) throw ListedSourceChanged();
  const TrackFiles files(summary.tracks);
  const std::vector<bool> chosen = chosen_files(choices_, summary, files);
  const std::size_t found = files.size();
  const auto chosen_count = static_cast<std::size_t>(std::count(chosen.begin(), chosen.end(), true));
  listener_.tracks_counted(found, chosen_count);
  // Whatever else happens, the survey goes to the listener at the end where this split made it.
  struct HandOver {
    const SurveyedSource* surveyed;
    std::optional<SurveyedSource>& made_here;
    std::optional<PiecesRead>& read_once;
    SplitListener& listener;
    ~HandOver() {
      if (std::uncaught_exceptions() > 0) return;
      if (made_here && surveyed == &*made_here) listener.surveyed(std::move(*made_here));
      if (read_once && surveyed == &read_once->surveyed) listener.surveyed(std::move(read_once->surveyed));
    }
  } hand_over{surveyed, made_here_, read_once_, listener_};
  if (found < 2 || chosen_count == 0) return figures_;
  if (listener_.stop_requested()) throw Stopped();  // no file named: the source was all that was read
  copy(summary, files, chosen, chosen_count);
  figures_.flushing_early = output_folder_.seconds_flushing_early();
  return figures_;
}

void SourceSplit::copy(const SourceSummary& summary, const TrackFiles& files, const std::vector<bool>& chosen,
                       std::size_t chosen_count) {
  const std::size_t found = summary.tracks.size();
  auto stem = [&](std::size_t file) {
    return stem_of_file(summary, files.track_of(file), files.piece_of(file), choices_.name_pattern, stem_of_,
                        source_stem_, names_need_details_);
  };
  // A track's pieces are reckoned to share its bytes alike.
  auto bytes_of = [&](std::size_t file) {
    const std::size_t track = files.track_of(file);
    const xml::ByteRange& bytes = summary.tracks[track].bytes;
    return (bytes.end - bytes.begin) / (files.end(track) - files.first(track));
  };
  std::vector<bool> chosen_tracks(found);
  std::uint64_t track_bytes = 0, bytes_done = 0;
  for (std::size_t file = 0; file < files.size(); ++file) {
    if (!chosen[file]) continue;
    track_bytes += bytes_of(file);
    chosen_tracks[files.track_of(file)] = true;
  }
  progress_ = {true, progress_.share, 0, chosen_count};
  listener_.progress(progress_);
  const double copy_start = progress_.share;  // the copy takes the rest, by the bytes of its tracks
  // The tracks the fast way wrote with prefixes that the whole source chooses otherwise, or
  // did not write for they are cut in pieces, are copied again; the others' files are named
  // as they are.
  const std::vector<bool> copied_tracks =
      read_once_ ? written_wrong(read_once_->written, summary, chosen_tracks, registry_, figures_.copied_again_for)
                 : chosen_tracks;
  std::vector<bool> copied(files.size());
  for (std::size_t file = 0; file < files.size(); ++file) {
    copied[file] = chosen[file] && copied_tracks[files.track_of(file)];
  }
  const auto copied_count = static_cast<std::size_t>(std::count(copied.begin(), copied.end(), true));
  (read_once_ ? figures_.copied_again : figures_.copied_exactly) = copied_count;
  figures_.named_as_read = read_once_ ? chosen_count - copied_count : 0;
  const bool named_as_read = read_once_ && copied_count == 0;
  // The copy asks whether the source changed as it ends each track's read, so every output
  // it hands on was read whole from the source as listed, and is named without asking
  // again: asked at naming, a change found in the middle of the copy would end it at a
  // moment no read chose, and which tracks kept their files would hang on when batches
  // happened to be named. The files of the fast way are asked for before each batch.
  auto check_before_naming = [&] {
    if (named_as_read) check_unchanged();
  };
  BatchNaming naming(output_folder_, check_before_naming, [&](std::size_t file, const TrackResult& result) {
    bytes_done += bytes_of(file);
    ++progress_.done;
    listener_.track_done(result);
    report_progress(track_bytes == 0 ? 1.0
                                     : copy_start + (1 - copy_start) * static_cast<double>(bytes_done) /
                                                        static_cast<double>(track_bytes));
  });

  auto copied_at = std::chrono::steady_clock::now();
  const CopyJob job{file_,
                    summary,
                    files,
                    copied,
                    output_folder_,
                    registry_,
                    [&](std::size_t file, TrackOutput output) {
                      if (!chosen[file]) return;
                      // A track the fast way wrote is one file.
                      if (!copied[file]) output = std::move(read_once_->written[files.track_of(file)].output);
                      naming.add(file, std::move(output), stem(file));
                    },
                    [&] {
                      listener_.between_chunks();
                      naming.buffer_read();
                    },
                    [&] { return listener_.stop_requested(); },
                    [&](std::size_t track) {
                      check_unchanged();
                      listener_.track_read(track);
                    }};
  try {
    try {
      if (named_as_read) {
        copied_at = std::chrono::steady_clock::now();
        for (std::size_t file = 0; file < files.size(); ++file) {
          if (!chosen[file]) continue;
          if (listener_.stop_requested()) throw Stopped();
          listener_.between_chunks();
          naming.add_after_copy(file, std::move(read_once_->written[files.track_of(file)].output), stem(file));
        }
      } else {
        (read_once_ && can_copy_tracks_alone(summary, at_start_.size) ? copy_tracks_again : copy_in_one_read)(job);
        copied_at = std::chrono::steady_clock::now();
      }
    } catch (const Stopped&) {
      naming.name_waiting();  // tracks complete when the stop came keep their files
      throw;
    } catch (...) {
      naming.name_waiting();  // the tracks read whole before the failure keep their files
      check_unchanged();      // a copy cut short by a change says so
      throw;
    }
    naming.name_waiting();
  } catch (const SourceChanged&) {
    naming.remove_named();  // files named before the change was seen may hold either version
    throw;
  }
  figures_.naming = std::chrono::duration<double>(std::chrono::steady_clock::now() - copied_at).count();
}

}  // namespace

SplitFigures split_source(const std::filesystem::path& source, const std::filesystem::path& folder,
                          xml::PrefixRegistry& registry,
                          const std::function<std::string(std::string_view name)>& stem_of, SplitListener& listener,
                          const SplitChoices& choices, WayAsked asked, const std::optional<ListedVersion>& listed) {
  const platform::SourceFile file(source);
  // The tracks were chosen from the list of one file: another one in its place, or the same
  // one rewritten, is not split, however alike it looks.
  if (listed && file.is_open() && listed->stamp != file.stamp()) throw ListedSourceChanged();
  const SplitFigures figures = SourceSplit(source, file, folder, registry, stem_of, listener, choices, asked).run(listed);
  record_split_figures(figures);
  return figures;
}

}  // namespace split
