// The sweep of what runs that could not clean up left in a destination.
#pragma once

#include "platform/files.h"

namespace split {

// Removes what runs of this computer left in `folder` that ended without cleaning up (killed
// outright, a power cut, or a signal while a name was being filled): a run file whose
// process is gone and whose lock can be taken. Its temporaries go, the files it was filling
// that are still the very ones it created (a user's file of that name stays), and the run
// file, whose removal is flushed. Anything of a run that may live stays, and so does anything
// of another computer, whose locks a share may not show here; so do temporaries without a
// run file, which no run of this kind can have left.
void sweep_ended_runs(const platform::Folder& folder);

}  // namespace split
