#include "background_run.h"

BackgroundRun::BackgroundRun(std::function<void(BackgroundRun&)> work)
    : thread_([this, work = std::move(work)] {
        try {
          work(*this);
        } catch (...) {
          // The work reports its own failures; one in the reporting itself (no memory left)
          // must not end the program, and the run still ends.
        }
        std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;
      }) {}

BackgroundRun::~BackgroundRun() {
  request_stop();
  thread_.join();
}

void BackgroundRun::post(Action action) {
  std::lock_guard<std::mutex> lock(mutex_);
  posted_.push_back(std::move(action));
}

BackgroundRun::Taken BackgroundRun::take() {
  std::lock_guard<std::mutex> lock(mutex_);
  Taken taken{std::move(posted_), finished_};
  posted_.clear();
  return taken;
}
