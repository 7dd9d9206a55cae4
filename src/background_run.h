// Work on a thread of its own beside the event loop. The work hands the main thread
// actions to carry out, in order; the main thread takes them when its event loop comes by,
// so only the main thread ever touches the window. A stop request travels the other way
// as a flag that the work reads between buffers.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class BackgroundRun {
 public:
  using Action = std::function<void()>;

  // Starts `work` on a new thread; it may call post() and stop_requested().
  explicit BackgroundRun(std::function<void(BackgroundRun&)> work);
  // Asks the work to stop and waits for it.
  ~BackgroundRun();
  BackgroundRun(const BackgroundRun&) = delete;
  BackgroundRun& operator=(const BackgroundRun&) = delete;

  // The work's side.
  void post(Action action);
  bool stop_requested() const { return stop_requested_; }

  // The main thread's side.
  void request_stop() { stop_requested_ = true; }
  struct Taken {
    std::vector<Action> actions;  // posted since the last take, in order
    bool finished;                // the work has returned: nothing more will come
  };
  Taken take();

 private:
  std::mutex mutex_;
  std::vector<Action> posted_;
  bool finished_ = false;
  std::atomic<bool> stop_requested_{false};
  std::thread thread_;
};
