// The split's pool of workers: jobs handed over run on up to its number of threads side by
// side, every one of them before the pool goes, and what a job throws reaches the caller
// that waits for it.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/limits.h"
#include "split/worker_pool.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
#endif

namespace {

// A point that jobs wait at until it is opened, or until `count` of them have come.
class Gate {
 public:
  void open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  // Whether the gate opened, or `count` came, before a limit that only a fault reaches.
  bool pass(unsigned count = 0) {
    std::unique_lock<std::mutex> lock(mutex_);
    ++came_;
    changed_.notify_all();
    return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return open_ || (count > 0 && came_ >= count); });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  unsigned came_ = 0;
  bool open_ = false;
};

// Pins the process to its first `cores` cores, as taskset or a job does, and puts its
// cores back at the end; false where it has fewer.
class Pinned {
 public:
  bool pin(unsigned cores) {
#ifdef _WIN32
    DWORD_PTR system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &before_, &system)) return false;
    DWORD_PTR mask = 0;
    for (DWORD_PTR bit = 1; bit != 0 && cores > 0; bit <<= 1) {
      if (before_ & bit) mask |= bit, --cores;
    }
    return cores == 0 && SetProcessAffinityMask(GetCurrentProcess(), mask);
#else
    if (sched_getaffinity(0, sizeof before_, &before_) != 0) return false;
    cpu_set_t mask;
    CPU_ZERO(&mask);
    for (int cpu = 0; cpu < CPU_SETSIZE && cores > 0; ++cpu) {
      if (CPU_ISSET(cpu, &before_)) CPU_SET(cpu, &mask), --cores;
    }
    return cores == 0 && sched_setaffinity(0, sizeof mask, &mask) == 0;
#endif
  }
  ~Pinned() {
#ifdef _WIN32
    if (before_) SetProcessAffinityMask(GetCurrentProcess(), before_);
#else
    sched_setaffinity(0, sizeof before_, &before_);
#endif
  }

 private:
#ifdef _WIN32
  DWORD_PTR before_ = 0;
#else
  cpu_set_t before_{};
#endif
};

}  // namespace

TEST(SplitThreads, AsManyReadersAsTheCoresTheProcessMayRunOn) {
  for (unsigned cores : {1u, 2u}) {
    SCOPED_TRACE(cores);
    Pinned pinned;
    if (!pinned.pin(cores)) GTEST_SKIP() << "this machine has fewer than " << cores << " cores to run on";
    EXPECT_EQ(platform::cores_to_run_on(), cores);
    EXPECT_EQ(split::split_threads().readers, cores);
  }
}

TEST(WorkerPool, RunsAsManyJobsSideBySideAsItHasWorkers) {
  split::WorkerPool pool(3);
  split::WorkerPool::Jobs jobs(pool);
  Gate all_three;
  std::mutex mutex;
  unsigned met = 0;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(jobs.add([&] {
      const bool passed = all_three.pass(3);  // only where three run at once
      std::lock_guard<std::mutex> lock(mutex);
      met += passed;
    }));
  }
  jobs.wait();
  EXPECT_EQ(met, 3u);
}

TEST(WorkerPool, EveryJobHandedOverRunsBeforeThePoolGoes) {
  std::optional<split::WorkerPool> pool(std::in_place, 1);
  // Outlives the pool, so that its own wait does not hold the pool's end up.
  auto jobs = std::make_unique<split::WorkerPool::Jobs>(*pool);
  Gate first_held;
  std::mutex mutex;
  int ran = 0;
  ASSERT_TRUE(jobs->add([&] { ASSERT_TRUE(first_held.pass()); }));
  for (int i = 0; i < 3; ++i) {  // behind the first, on the one worker
    ASSERT_TRUE(jobs->add([&] {
      std::lock_guard<std::mutex> lock(mutex);
      ++ran;
    }));
  }
  first_held.open();
  pool.reset();
  if (ran != 3) {
    jobs.release();  // its jobs that never ran would hold its end up for ever
    FAIL() << ran << " of the 3 jobs behind the first ran before the pool went";
  }
  EXPECT_NO_THROW(jobs->wait());
}

TEST(WorkerPool, AJobsExceptionReachesTheCallerThatWaitsOnce) {
  split::WorkerPool pool(2);
  split::WorkerPool::Jobs jobs(pool);
  bool other_ran = false;
  ASSERT_TRUE(jobs.add([] { throw std::runtime_error("the job's own failure"); }));
  ASSERT_TRUE(jobs.add([&] { other_ran = true; }));
  try {
    jobs.wait();
    ADD_FAILURE() << "wait() returned";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "the job's own failure");
  }
  EXPECT_TRUE(other_ran);  // the group's other jobs ran to their end before it
  EXPECT_NO_THROW(jobs.wait());
}

TEST(WorkerPool, APoolWithoutWorkersLeavesTheJobToTheCaller) {
  split::WorkerPool pool(0);
  split::WorkerPool::Jobs jobs(pool);
  bool ran = false;
  EXPECT_FALSE(jobs.add([&] { ran = true; }));
  jobs.wait();
  EXPECT_FALSE(ran);
}
