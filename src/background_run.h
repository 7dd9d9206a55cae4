// Work on a thread of its own beside the event loop. The work hands the main thread
// actions to carry out, in order, through a channel; the main thread takes them when its
// event loop comes by, so only the main thread ever touches the window. A stop request
// travels the other way as a flag that the work reads between buffers.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// What the work and the main thread share. It lives as long as either side holds it, so a
// work that the main thread stopped waiting for can go on posting into it.
class RunChannel {
 public:
  using Action = std::function<void()>;

  void post(Action action);
  bool stop_requested() const { return stop_requested_; }

 private:
  friend class BackgroundRun;
  std::mutex mutex_;
  std::vector<Action> posted_;
  bool finished_ = false;
  std::atomic<bool> stop_requested_{false};
};

class BackgroundRun {
 public:
  using Action = RunChannel::Action;

  // Starts `work` on a new thread; it may post and ask whether to stop through the channel.
  explicit BackgroundRun(std::function<void(RunChannel&)> work);
  // Asks the work to stop and waits for it, unless it was abandoned.
  ~BackgroundRun();
  BackgroundRun(const BackgroundRun&) = delete;
  BackgroundRun& operator=(const BackgroundRun&) = delete;

  void request_stop() { channel_->stop_requested_ = true; }
  struct Taken {
    std::vector<Action> actions;  // posted since the last take, in order
    bool finished;                // the work has returned: nothing more will come
  };
  Taken take();
  // Stops waiting for a work held up where it cannot hear a stop (a read that does not
  // return): asked to stop, it ends by itself whenever it can, and what it posts from now
  // on is never carried out.
  void abandon();

 private:
  std::shared_ptr<RunChannel> channel_ = std::make_shared<RunChannel>();
  std::thread thread_;
};
