// The live temporary files of this process, removed should the process be ended.
#pragma once

#include <string>

namespace platform {

class Folder;

// An entry of a Folder on this process's list of live temporary files: should the process
// be ended while the entry is listed (by SIGTERM, SIGINT or SIGHUP, or by Windows ending
// the session), it is removed on the way out, as the run would have removed it. The first
// one listed sets the signal handlers up (signals that were ignored stay ignored); on
// Windows a SessionEnd must be there. Listing and unlisting never touch the entry itself.
class LiveTemporary {
 public:
  LiveTemporary(const Folder& folder, const std::string& name);
  // Unlisted.
  ~LiveTemporary();
  LiveTemporary(const LiveTemporary&) = delete;
  LiveTemporary& operator=(const LiveTemporary&) = delete;

  // While held, an ending leaves the entry where it is, for a later run to sweep: for an
  // entry that may be in the middle of becoming something that must stay.
  void hold(bool held);

 private:
  void* slot_;
};

// Removes every listed entry that is not held: what an ending does, for an ending that
// reaches the program as a message rather than a signal (Windows ending the session).
void remove_live_temporaries();

}  // namespace platform
