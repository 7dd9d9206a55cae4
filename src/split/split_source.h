// One split of a source into a folder, free of any window: the survey, then, when the
// source holds two or more tracks, the copy. What happens is told to a listener as it
// happens, in the order a person reading the progress log expects.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "split/progress.h"
#include "split/track_copier.h"
#include "xml/prefix_registry.h"
#include "xml/reader.h"

namespace split {

class SplitListener {
 public:
  // The first namespace declaration that could not be recorded, or the read failure that
  // ended the recording; the split goes on.
  virtual void namespace_warning(const std::string& reason) = 0;
  // The source is not a readable, well-formed document; nothing was written.
  virtual void read_failed(const xml::ReadError& error) = 0;
  // The number of tracks; with fewer than two nothing is written.
  virtual void tracks_counted(std::size_t count) = 0;
  // Each track in document order, once its file is complete or has failed.
  virtual void track_done(const TrackResult& result) = 0;
  // Runs after each buffer of the source, during both passes.
  virtual void between_chunks() {}
  virtual void progress(const Progress&) {}
  // Asked after each buffer, on every thread of the split; true ends the split with Stopped.
  virtual bool stop_requested() const { return false; }

 protected:
  ~SplitListener() = default;
};

// How the tracks are copied: reading them apart when the source allows it, or always in
// one read. Both write the same files; the second is there to check the first against.
enum class CopyWay { fastest, one_read };

// Thrown out of split_source when the source's size or modification time is not what it
// was at the start, before the next file would be named. Files named before stay.
class SourceChanged : public std::runtime_error {
 public:
  SourceChanged() : std::runtime_error("the source changed during the split") {}
};

// `stem_of` turns a track's name into a file-name stem. A failure of the copy pass that
// is not one file's (the source changing in between, say) is thrown.
void split_source(const std::filesystem::path& source, const std::filesystem::path& folder,
                  xml::PrefixRegistry& registry,
                  const std::function<std::string(std::string_view name)>& stem_of, SplitListener& listener,
                  CopyWay way = CopyWay::fastest);

}  // namespace split
