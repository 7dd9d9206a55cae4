// One split of a source into a folder, free of any window: what the tracks are, then, when
// the source holds two or more, their copy, the fast way or the exact way (split_way.h). What happens is told to a listener as it
// happens, in the order a person reading the progress log expects.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "split/name_pattern.h"
#include "split/progress.h"
#include "split/source_survey.h"
#include "split/split_figures.h"
#include "split/split_way.h"
#include "split/track_copier.h"
#include "split/track_pieces.h"
#include "xml/prefix_registry.h"
#include "xml/reader.h"

namespace split {

// What the survey of one version of a source learned.
struct SurveyedSource {
  platform::SourceFile::Stamp stamp;
  SourceSummary summary;
  std::optional<xml::ReadError> error;
  Salvage salvage;  // of a source that could not be read
};

// What a list of a source's tracks was made from: the file's version, and how many tracks
// a split of it chooses from (a broken source's whole ones, as a salvage splits them).
struct ListedVersion {
  platform::SourceFile::Stamp stamp;
  std::size_t tracks = 0;
};
ListedVersion listed_version(const SurveyedSource& surveyed);

// Why the source's namespace declarations were not all recorded: the first prefix that was
// not because it has the form kept for generated prefixes (ns + digits), or else the read
// failure that ended the recording.
struct NamespaceWarning {
  std::optional<std::string> unrecorded_prefix;
  std::optional<xml::ReadError> read_failure;
};

class SplitListener {
 public:
  // The split goes on.
  virtual void namespace_warning(const NamespaceWarning& warning) = 0;
  // The source is not a readable, well-formed document; nothing was written. `salvageable`
  // whole tracks come before the break (0, or two and more), which a salvage would write.
  virtual void read_failed(const xml::ReadError& error, std::size_t salvageable) = 0;
  // The source breaks at `error`: its `tracks` whole tracks before the break are split.
  virtual void salvaging(const xml::ReadError& /*error*/, std::size_t /*tracks*/) {}
  // The number of files the tracks found make (one per track, or per track piece of a track
  // cut in several), and of those chosen; with fewer than two found nothing is written.
  virtual void tracks_counted(std::size_t found, std::size_t chosen) = 0;
  // Each chosen file in document order, once it is complete or has failed.
  virtual void track_done(const TrackResult& result) = 0;
  // Runs after each buffer of the source, during every read.
  virtual void between_chunks() {}
  virtual void progress(const Progress&) {}
  // Asked after each buffer, on every thread of the split; true ends the split with Stopped.
  virtual bool stop_requested() const { return false; }
  // On the thread that read it, once a chosen track's read by the copy is complete and the
  // source was still unchanged, before its files are named, once for each of them that is
  // chosen: such a track keeps its files even when a track after it fails, unless the
  // failure is a change of the source.
  virtual void track_read(std::size_t /*track*/) {}
  // At the end of a split that could read its source: the survey of its own read.
  virtual void surveyed(SurveyedSource&& /*survey*/) {}

 protected:
  ~SplitListener() = default;
};

// Thrown out of split_source when the source changed during the split: its stamp is not
// what it was at the start as the copy ends a track's read, after the read, or before the
// next file of the read in pieces would be named, or a track's bytes no longer hold the
// track. Every file the split named is removed first: no file of the split may hold a
// version of the source that another file does not.
class SourceChanged : public std::runtime_error {
 public:
  SourceChanged() : std::runtime_error("the source changed during the split") {}
};

// Thrown out of split_source, before any file is named, when the source is not the file
// that its list of tracks was made from: another file, another version of it, or as many
// tracks no more.
class ListedSourceChanged : public std::runtime_error {
 public:
  ListedSourceChanged() : std::runtime_error("the source changed since its tracks were listed") {}
};

// What a person chose of a split beyond its source and folder.
struct SplitChoices {
  // Whether each track, by position in document order, is written; empty: every one.
  std::vector<bool> chosen;
  // How each track is cut into track pieces, each written to a file of its own.
  TrackPieceChoice pieces;
  // Of a chosen track cut in several pieces, by its position, whether each of its pieces is
  // written; a chosen track not here has all of its pieces written.
  std::map<std::size_t, std::vector<bool>> chosen_pieces;
  // What each file's stem is made of (see stem_from_pattern).
  std::string name_pattern = usual_name_pattern;
  // A source that breaks off or is malformed after two or more whole tracks: those are
  // split as the source cut right after them, and closed, would be.
  bool salvage = false;
  // Each track's details are learned as names that show a time learn them, for a list of
  // the tracks that is waiting for this split's survey.
  bool details = false;
};

// Surveys the document `document` of `file` (by default all of it), learning each track's
// details where asked and its track pieces as `pieces` cuts (see SourceSurvey);
// `between_chunks` runs after each buffer with the bytes read so far, and may throw to end
// the survey.
SurveyedSource survey_source(const platform::SourceFile& file, bool details,
                             const std::function<void(std::uint64_t bytes_read)>& between_chunks,
                             const xml::DocumentBytes& document = {}, TrackPieceChoice pieces = {});

// `stem_of` turns a track's name, and the source's, into a file-name stem. A failure of the copy that is not
// one file's (the source changing in between, say) is thrown. The split reads the source
// itself, through a handle of its own; `listed`, the version that the tracks were chosen
// from, only tells which file that must be (ListedSourceChanged where it is not). Its way
// is chosen by choose_way unless `asked` says otherwise; which it took is handed back.
SplitFigures split_source(const std::filesystem::path& source, const std::filesystem::path& folder,
                          xml::PrefixRegistry& registry,
                          const std::function<std::string(std::string_view name)>& stem_of, SplitListener& listener,
                          const SplitChoices& choices = {}, WayAsked asked = WayAsked::chosen,
                          const std::optional<ListedVersion>& listed = std::nullopt);

}  // namespace split
