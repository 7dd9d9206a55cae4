// A run on a thread of its own beside the event loop. The run's events reach the window's
// thread through Tcl's event queue, which wakes that thread at once; only that thread ever
// touches the window. A stop request travels the other way as a flag that the run reads
// between buffers.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "app/run_events.h"
#include "tcl/tcl_interp.h"

// What the run's thread has of its run. It lives as long as that thread, so a run that the
// window stopped waiting for can go on posting into it; what it posts then is dropped.
class RunChannel {
 public:
  RunChannel() = default;
  // A channel of a run on the thread that listens itself (the command line): `apply` gets
  // each event at once.
  explicit RunChannel(std::function<void(RunEvent&)> apply);

  void post(RunEvent event) const;
  bool stop_requested() const { return stop_requested_; }

 private:
  friend class BackgroundRun;
  TclInterp::Post to_window_;
  std::function<void(RunEvent&)> apply_;
  std::weak_ptr<void> listened_to_;  // expires once the window stops listening
  std::shared_ptr<void> listening_here_;  // what listened_to_ follows for a channel that listens itself
  std::atomic<bool> stop_requested_{false};
  bool abandoned_ = false, ended_ = false;  // under the lock of the abandoned works
};

class BackgroundRun {
 public:
  // Starts `work` on a new thread; `apply` gets each event it posts on the window's thread,
  // run_events::Finished last.
  BackgroundRun(TclInterp::Post to_window, std::function<void(RunEvent&)> apply,
                std::function<void(const RunChannel&)> work);
  // Asks the work to stop and waits for it, unless it was abandoned.
  ~BackgroundRun();
  BackgroundRun(const BackgroundRun&) = delete;
  BackgroundRun& operator=(const BackgroundRun&) = delete;

  void request_stop() { channel_->stop_requested_ = true; }
  // Stops waiting for a work held up where it cannot hear a stop (a read that does not
  // return): asked to stop, it ends by itself whenever it can, and nothing it posts from
  // now on is applied.
  void abandon();
  // Waits until every work abandoned so far has ended, for `longest` at most; whether they
  // all have.
  static bool abandoned_works_end_within(std::chrono::milliseconds longest);

 private:
  std::shared_ptr<void> listening_ = std::make_shared<int>(0);
  std::shared_ptr<RunChannel> channel_ = std::make_shared<RunChannel>();
  std::thread thread_;
};
