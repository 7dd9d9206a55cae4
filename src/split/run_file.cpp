/*
 * Keeps a log of the files a run has in progress, and reads such a log back. The constructor
 * creates the file and writes its header line; record_filling and record_done then append lines,
 * and may be called only where made() is true. read_run_record replays the lines in order, so what
 * remains in its map was begun and never recorded as done.
 */
#include "split/run_file.h"

#include <iterator>
#include <sstream>

#include "platform/processes.h"
#include "split/run_names.h"

namespace split {
namespace {

std::string run_file_header() {
  const std::uint64_t process = platform::process_id();
  return "run " + std::to_string(process) + " " + platform::process_start(process).value_or("?") + " " +
         platform::host_name() + "\n";
}

bool is_track_file(const std::string& name) {
  const std::string end = ".gpx";
  return name.size() >= end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0 &&
         name.front() != '.' && name.find_first_of("/\\:") == std::string::npos;
}

}  // namespace

RunFile::RunFile(const platform::Folder& folder, const std::string& run_name) : folder_(folder) {
  const std::string name = run_file_name(run_name);
  locked_ = folder_.create_locked_file(name, error_);
  if (!locked_) return;
  listed_ = std::make_unique<platform::LiveTemporary>(folder_, name);
  // A run file that does not say whose it is would stay for ever.
  if ((error_ = locked_->append(run_file_header()))) {
    // Removed while still locked; resetting locked_ then makes made() false and leaves the
    // destructor nothing to do.
    locked_->remove();
    locked_.reset();
    listed_.reset();
  }
}

RunFile::~RunFile() {
  if (!locked_) return;
  locked_->remove();
  folder_.flush();  // else a power cut soon after could bring it back
}

std::error_code RunFile::record_filling(const std::string& claim_id, const std::string& claim, const std::string& id,
                                        const std::string& name) {
  return locked_->append("=" + claim_id + " " + claim + "\n=" + id + " " + name + "\n");
}

std::error_code RunFile::record_done(const std::vector<std::string>& names) {
  std::string done;
  for (const std::string& name : names) done += "-" + name + "\n";
  return locked_->append(done);
}

std::optional<RunRecord> read_run_record(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  RunRecord run;
  // Reaching the end of the text while reading a line means its newline is missing, so the line
  // may be cut short and does not count.
  if (!std::getline(lines, line) || lines.eof()) return std::nullopt;
  std::istringstream header(line);
  std::string word;
  if (!(header >> word >> run.process >> run.start) || word != "run" || header.get() != ' ') return std::nullopt;
  std::getline(header, run.host);
  while (std::getline(lines, line) && !lines.eof()) {
    const std::size_t space = line.find(' ');
    // The first space ends the id, so a name may hold spaces itself: "=12 a b.gpx" has its space
    // at 3 and gives the id "12" and the name "a b.gpx".
    if (line[0] == '=' && space != std::string::npos) run.filling[line.substr(space + 1)] = line.substr(1, space - 1);
    if (line[0] == '-') {  // a name whole or gone, and its claim with it
      run.filling.erase(line.substr(1));
      run.filling.erase(claim_of(line.substr(1)));
    }
  }
  for (auto it = run.filling.begin(); it != run.filling.end();) {
    it = is_track_file(it->first) || is_claim(it->first) ? std::next(it) : run.filling.erase(it);
  }
  return run;
}

}  // namespace split
