#include "app/background_run.h"

#include <condition_variable>
#include <mutex>

namespace {

// The works abandoned and still working. Never destroyed: such a work may end while the
// process exits.
struct AbandonedWorks {
  std::mutex lock;
  std::condition_variable ended;
  int working = 0;
};
AbandonedWorks& abandoned_works = *new AbandonedWorks;

}  // namespace

RunChannel::RunChannel(std::function<void(RunEvent&)> apply)
    : to_window_([](std::function<void()> action) { action(); }),
      apply_(std::move(apply)),
      listening_here_(std::make_shared<int>(0)) {
  listened_to_ = listening_here_;
}

void RunChannel::post(RunEvent event) const {
  to_window_([listened_to = listened_to_, apply = apply_, event = std::move(event)]() mutable {
    if (listened_to.lock()) apply(event);
  });
}

BackgroundRun::BackgroundRun(TclInterp::Post to_window, std::function<void(RunEvent&)> apply,
                             std::function<void(const RunChannel&)> work) {
  channel_->to_window_ = std::move(to_window);
  channel_->apply_ = std::move(apply);
  channel_->listened_to_ = listening_;
  thread_ = std::thread([channel = channel_, work = std::move(work)] {
    try {
      work(*channel);
    } catch (...) {
      // The work reports its own failures; one in the reporting itself (no memory left)
      // must not end the program, and the run still ends.
    }
    channel->post(run_events::Finished{});
    std::lock_guard<std::mutex> lock(abandoned_works.lock);
    channel->ended_ = true;
    if (channel->abandoned_ && --abandoned_works.working == 0) abandoned_works.ended.notify_all();
  });
}

BackgroundRun::~BackgroundRun() {
  request_stop();
  if (thread_.joinable()) thread_.join();
}

void BackgroundRun::abandon() {
  request_stop();
  listening_.reset();
  {
    std::lock_guard<std::mutex> lock(abandoned_works.lock);
    channel_->abandoned_ = !channel_->ended_;
    abandoned_works.working += channel_->abandoned_;
  }
  thread_.detach();
}

bool BackgroundRun::abandoned_works_end_within(std::chrono::milliseconds longest) {
  std::unique_lock<std::mutex> lock(abandoned_works.lock);
  return abandoned_works.ended.wait_for(lock, longest, [] { return abandoned_works.working == 0; });
}
