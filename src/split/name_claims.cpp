#include "split/name_claims.h"

#include "split/run_names.h"

namespace split {

std::unique_ptr<platform::NewFile> NameClaims::claim_and_create(const std::string& name, std::error_code& error) {
  error = run_file_.error();  // without a run file, a file half filled could never be told from a user's
  if (!run_file_.made()) return nullptr;
  // Ended from now on, the run leaves its run file for the sweep, which removes the claim and
  // the file by their ids while the file is not whole; nothing else could tell them from
  // another's.
  run_file_.hold(true);
  const std::string claim = claim_of(name);
  std::unique_ptr<platform::NewFile> file;
  if (!(error = folder_.create_folder(claim))) {  // taken where another run claims the name now
    file = folder_.create_new_file(name, error);
    if (!file) folder_.remove_folder(claim);
  }
  if (!file) run_file_.hold(false);
  return file;
}

std::error_code NameClaims::fill(std::unique_ptr<platform::NewFile> file, const std::string& temporary,
                                 const std::string& name) {
  struct Release {
    RunFile& run_file;
    ~Release() { run_file.hold(false); }
  } release{run_file_};
  const std::string claim = claim_of(name);
  std::error_code error;
  const std::string id = file->id(error);
  if (!error) error = run_file_.record_filling(folder_.file_id(claim), claim, id, name);
  if (!error) error = folder_.copy_file(temporary, *file);
  if (!error) error = file->flush();
  const std::error_code closed = file->close();
  if (!error) error = closed;
  if (error) {
    folder_.remove(name);  // this run's own, made a moment ago
    if (!id.empty()) run_file_.record_done({name});
    folder_.remove_folder(claim);
  } else {
    filled_.push_back(name);  // its claim goes once it is whole
  }
  return error;
}

std::error_code NameClaims::settle(bool names_kept) {
  // Whole now, the files filled are no sweep's any more, nor are their claims, which go only
  // now: a claim removed while still recorded could be another run's by the time a sweep
  // looks, under the same file id.
  std::error_code error;
  if (names_kept && !filled_.empty()) error = run_file_.record_done(filled_);
  for (const std::string& name : filled_) folder_.remove_folder(claim_of(name));
  filled_.clear();
  return error;
}

}  // namespace split
