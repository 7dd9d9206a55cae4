// The files of a split, which appear in the destination only complete.
//
// Each track is written to a temporary file that OutputFolder::create_temporary makes in
// the destination under a name no track's file can have: a leading dot, a part random to
// this run, and no ".gpx". Once the track is complete, OutputFile::finish closes it, and
// OutputFolder::give_names writes a batch of such files through to the disk, renames each
// to the first free name of its stem (X.gpx, X_1.gpx ...) by a rename that never replaces
// an entry, then flushes the folder: a file has its track's name only once its bytes
// would outlast a power cut, and a file reported saved stays. A temporary that is never named is removed
// when its OutputFile goes, so a split that ends early, or a write that fails, leaves no
// file under a track's name, and a kill leaves at most temporary files. Every step is taken
// relative to the folder held open since the start: nothing outside it is ever touched,
// and nothing is removed that this run did not create.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform.h"
#include "xml/writer.h"

namespace split {

struct TrackResult {
  std::string filename;
  std::optional<std::string> error;  // the platform's message when the file was not written
};

// A temporary file of a track. The first failure is kept and ends all writing; finish()
// reports it. Removed when it goes unless it was given a name.
class OutputFile final : public xml::Sink {
 public:
  OutputFile(const platform::Folder& folder, std::unique_ptr<platform::NewFile> file, std::string temporary_name);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void write(std::string_view bytes) override;
  // Flushes and closes; on failure returns the platform's message.
  std::optional<std::string> finish();
  std::uint64_t size() const { return size_; }

 private:
  friend class OutputFolder;

  const platform::Folder& folder_;
  std::unique_ptr<platform::NewFile> file_;
  std::string temporary_name_;
  std::error_code error_;
  std::uint64_t size_ = 0;
  bool named_ = false;
};

// A track's output once the copy is done with it: a complete temporary file, or the
// platform's message when there is none.
struct TrackOutput {
  std::unique_ptr<OutputFile> file;
  std::optional<std::string> error;
};

// An output waiting for its name, and the stem of that name.
struct FinishedTrack {
  TrackOutput output;
  std::string stem;
};

class OutputFolder {
 public:
  explicit OutputFolder(const std::filesystem::path& folder);

  // A new temporary file, open for writing; on any thread.
  TrackOutput create_temporary();
  // Names each complete temporary file after its stem once it is on the disk, or for an
  // output without a file (or whose flush failed), tells the name it would have had; the
  // results in the same order. A stem longer than longest_stem bytes is cut to it at a
  // character boundary. On the thread that names all files, in document order.
  std::vector<TrackResult> give_names(std::vector<FinishedTrack> batch);

 private:
  TrackResult give_name(TrackOutput output, std::string stem);

  platform::Folder folder_;
  std::string temporary_prefix_;
  std::atomic<unsigned long> temporaries_{0};
  // Per stem, the suffix after the last one this run took. The names below it were all
  // taken when this run looked, so thousands of tracks of one name stay linear.
  std::unordered_map<std::string, unsigned long> next_suffix_;
};

}  // namespace split
