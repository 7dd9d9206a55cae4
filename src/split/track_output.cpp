/*
 * Passes a track's bytes to its temporary file, keeps the first error for finish(), and removes
 * the file unless it was kept.
 */
#include "split/track_output.h"

#include "platform/errors.h"
#include "split/run_names.h"

namespace split {

OutputFile::OutputFile(const platform::Folder& folder, std::unique_ptr<platform::NewFile> file,
                       const std::string& run_name, unsigned long number)
    : folder_(folder), file_(std::move(file)), run_name_(run_name), number_(number),
      listed_(folder, temporary_file_name(run_name, number)) {}

std::string OutputFile::temporary_name() const { return temporary_file_name(run_name_, number_); }

OutputFile::~OutputFile() {
  // Let go before the removal, since some platforms refuse to remove an open file.
  file_.reset();
  if (!named_) folder_.remove(temporary_name());
}

void OutputFile::write(std::string_view bytes) {
  if (!error_) error_ = file_->write(bytes);
  size_ += bytes.size();
}

std::optional<std::string> OutputFile::finish() {
  // Closed even after a failed write, whose error is the one reported. No write() or second
  // finish() may follow, as file_ is then null.
  const std::error_code closed = file_->close();
  file_.reset();
  if (!error_) error_ = closed;
  if (error_) return platform::error_text(error_);
  return std::nullopt;
}

}  // namespace split
