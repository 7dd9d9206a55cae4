#include "background_run.h"

void RunChannel::post(Action action) {
  std::lock_guard<std::mutex> lock(mutex_);
  posted_.push_back(std::move(action));
}

BackgroundRun::BackgroundRun(std::function<void(RunChannel&)> work)
    : thread_([channel = channel_, work = std::move(work)] {
        try {
          work(*channel);
        } catch (...) {
          // The work reports its own failures; one in the reporting itself (no memory left)
          // must not end the program, and the run still ends.
        }
        std::lock_guard<std::mutex> lock(channel->mutex_);
        channel->finished_ = true;
      }) {}

BackgroundRun::~BackgroundRun() {
  request_stop();
  if (thread_.joinable()) thread_.join();
}

BackgroundRun::Taken BackgroundRun::take() {
  std::lock_guard<std::mutex> lock(channel_->mutex_);
  Taken taken{std::move(channel_->posted_), channel_->finished_};
  channel_->posted_.clear();
  return taken;
}

void BackgroundRun::abandon() {
  request_stop();
  thread_.detach();
}
