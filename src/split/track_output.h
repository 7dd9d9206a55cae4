// A track's output on its way to its name: the temporary file it is written to, and what
// became of it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/files.h"
#include "platform/temporaries.h"
#include "xml/writer.h"

namespace split {

struct TrackResult {
  std::string filename;
  std::optional<std::string> error;  // the platform's message when the file was not written
};

// A temporary file of a track. The first failure is kept and ends all writing; finish()
// reports it. Removed when it goes unless it was kept under a name.
class OutputFile final : public xml::Sink {
 public:
  // Its name is the run's name `run_name`, "-", `number`, ".part".
  OutputFile(const platform::Folder& folder, std::unique_ptr<platform::NewFile> file, const std::string& run_name,
             unsigned long number);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void write(std::string_view bytes) override;
  // Flushes and closes; on failure returns the platform's message.
  std::optional<std::string> finish();
  std::uint64_t size() const { return size_; }

  // Made when it is needed: a split may hold 100,000 of these at once.
  std::string temporary_name() const;
  // Its place among the run's temporaries, from 0.
  unsigned long number() const { return number_; }
  // Renamed to a track's name: it is no temporary any more, and stays when this goes.
  void keep() { named_ = true; }

 private:
  const platform::Folder& folder_;
  std::unique_ptr<platform::NewFile> file_;
  const std::string& run_name_;
  unsigned long number_;
  platform::LiveTemporary listed_;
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

}  // namespace split
