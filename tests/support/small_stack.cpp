/*
 * Runs the work on a new thread with a 512 KiB stack and waits for it; an exception thrown there
 * is carried back in the shared Work and thrown again in the caller.
 */
#include "small_stack.h"

#include <exception>
#include <stdexcept>

#include <pthread.h>

namespace {

struct Work {
  const std::function<void()>& run;
  std::exception_ptr failure;
};

void* run_work(void* argument) {
  auto* work = static_cast<Work*>(argument);
  try {
    work->run();
  } catch (...) {
    work->failure = std::current_exception();
  }
  return nullptr;
}

}  // namespace

void run_on_small_stack(const std::function<void()>& work) {
  Work state{work, nullptr};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, 512 * 1024);
  pthread_t thread;
  const int started = pthread_create(&thread, &attributes, run_work, &state);
  pthread_attr_destroy(&attributes);
  if (started != 0) throw std::runtime_error("cannot start a thread with a small stack");
  // The thread uses `state` in this stack frame, so it must have ended before the failure is read
  // or the function returns.
  pthread_join(thread, nullptr);
  if (state.failure) std::rethrow_exception(state.failure);
}
