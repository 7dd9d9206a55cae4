// The threads a split works with beside its calling thread: how many, decided once at the
// split's start by the cores and by what the process may still take, and the pool that runs
// jobs on them.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace split {

struct SplitThreads {
  unsigned readers = 1;  // the calling thread among them
  bool flusher = false;  // a worker beside them that writes finished files through early
};

// As many readers as the cores the process may run on keep busy, at most four, and the
// flusher; fewer readers, down to the calling thread alone, and no flusher, where the memory
// or the open files the process may still take would not hold them. Asked once the split's
// source and folder are open, whose files are then counted.
SplitThreads split_threads();

// Up to a given number of worker threads, each started when a job finds no worker idle (a
// thread that cannot be started leaves the work to those there are), and kept until the
// pool goes. Jobs are handed over in groups whose caller waits for them.
class WorkerPool {
 public:
  explicit WorkerPool(unsigned most_workers) : most_workers_(most_workers) {}
  // Runs every job handed over that has not run yet, then ends the threads.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Jobs that one caller hands to the pool and waits for.
  class Jobs {
   public:
    explicit Jobs(WorkerPool& pool) : pool_(pool) {}
    // Waits for every job of the group; what one threw is lost here, so that a caller on
    // its way out with an exception of its own is not ended by another: wait() on the way
    // that does not throw.
    ~Jobs();
    Jobs(const Jobs&) = delete;
    Jobs& operator=(const Jobs&) = delete;

    // Hands `job` to a worker; false where no worker can take it (the pool may start none,
    // or starting the first failed), so that the caller does the work itself. While the
    // pool lives.
    bool add(std::function<void()> job);
    // Waits until every job of the group has ended, then rethrows the first exception that
    // one of them threw. The pool may be gone by then.
    void wait();

   private:
    friend class WorkerPool;
    void ended(std::exception_ptr thrown);

    WorkerPool& pool_;
    std::mutex mutex_;
    std::condition_variable ended_;
    unsigned unfinished_ = 0;
    std::exception_ptr thrown_;
  };

 private:
  struct Job {
    Jobs* group;
    std::function<void()> run;
  };
  bool hand_over(Jobs& group, std::function<void()> run);
  void work();

  const unsigned most_workers_;
  std::mutex mutex_;
  std::condition_variable waiting_;
  std::deque<Job> jobs_;
  std::vector<std::thread> threads_;
  unsigned idle_ = 0;
  bool ending_ = false;
};

}  // namespace split
