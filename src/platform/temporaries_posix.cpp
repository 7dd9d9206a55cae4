// The list of live temporary files and the signal handlers that remove them when the process
// is ended.
//
// The list is walked by a signal handler, which may run on any thread at any moment, also
// while another thread changes the list; so it does only what is safe there (atomic loads,
// a copy, unlinkat), as git's tempfile does. The list grows in blocks that are never freed,
// and each entry carries a version that is odd while its name is being written: the
// handler takes a name only if the version is even and unchanged across its copy.
#include "platform/temporaries.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>
#include <vector>

#include "platform/files.h"

namespace platform {

namespace {

struct Slot {
  std::atomic<unsigned> version{0};  // odd while `folder` and `name` are written
  std::atomic<bool> removed_if_ended{false};
  int folder = -1;
  // The names listed are those of a run's file and its temporaries, all short: slots stay
  // small, for the blocks are never freed and a split may list 100,000 temporaries at once.
  char name[64] = {};
};

struct Block {
  Slot slots[64];
  std::atomic<Block*> next{nullptr};
};

// Under list_lock: the slots given back, and how many of the last block were ever taken.
std::mutex list_lock;
Block first_block;
Block* last_block = &first_block;
std::size_t taken_of_last_block = 0;
// Never destroyed: a run the window stopped waiting for may end after the process began
// to exit, and still give its slots back.
std::vector<Slot*>& free_slots = *new std::vector<Slot*>;

constexpr int ending_signals[] = {SIGTERM, SIGINT, SIGHUP};
struct sigaction before[sizeof ending_signals / sizeof *ending_signals];

}  // namespace

void remove_live_temporaries() {
  for (Block* block = &first_block; block; block = block->next.load(std::memory_order_acquire)) {
    for (Slot& slot : block->slots) {
      const unsigned version = slot.version.load(std::memory_order_acquire);
      if ((version & 1) || !slot.removed_if_ended.load(std::memory_order_acquire)) continue;
      char name[sizeof slot.name];
      std::memcpy(name, slot.name, sizeof name);
      const int folder = slot.folder;
      std::atomic_thread_fence(std::memory_order_acquire);
      if (slot.version.load(std::memory_order_relaxed) == version) ::unlinkat(folder, name, 0);
    }
  }
}

namespace {

void remove_listed_and_end(int signal) {
  remove_live_temporaries();
  // What the signal did before, done now: the process ends as it would have.
  for (std::size_t i = 0; i < sizeof ending_signals / sizeof *ending_signals; ++i) {
    if (ending_signals[i] == signal) ::sigaction(signal, &before[i], nullptr);
  }
  ::raise(signal);
}

void set_handlers_up() {
  struct sigaction action {};
  action.sa_handler = remove_listed_and_end;
  sigemptyset(&action.sa_mask);
  for (int signal : ending_signals) sigaddset(&action.sa_mask, signal);
  for (std::size_t i = 0; i < sizeof ending_signals / sizeof *ending_signals; ++i) {
    ::sigaction(ending_signals[i], nullptr, &before[i]);
    // An ignored hangup (nohup) is the wish to go on.
    if (before[i].sa_handler != SIG_IGN) ::sigaction(ending_signals[i], &action, nullptr);
  }
}

}  // namespace

LiveTemporary::LiveTemporary(const Folder& folder, const std::string& name) : slot_(nullptr) {
  static std::once_flag handlers;
  std::call_once(handlers, set_handlers_up);
  if (name.size() >= sizeof Slot::name) return;  // no temporary's name is this long
  std::lock_guard<std::mutex> lock(list_lock);
  Slot* slot;
  if (!free_slots.empty()) {
    slot = free_slots.back();
    free_slots.pop_back();
  } else {
    if (taken_of_last_block == sizeof last_block->slots / sizeof *last_block->slots) {
      Block* next = new Block;
      last_block->next.store(next, std::memory_order_release);
      last_block = next;
      taken_of_last_block = 0;
    }
    slot = &last_block->slots[taken_of_last_block++];
  }
  slot->version.fetch_add(1, std::memory_order_acq_rel);
  slot->folder = static_cast<int>(folder.handle_);
  std::memset(slot->name, 0, sizeof slot->name);
  std::memcpy(slot->name, name.data(), name.size());
  slot->version.fetch_add(1, std::memory_order_release);
  slot->removed_if_ended.store(true, std::memory_order_release);
  slot_ = slot;
}

LiveTemporary::~LiveTemporary() {
  if (!slot_) return;
  auto* slot = static_cast<Slot*>(slot_);
  slot->removed_if_ended.store(false, std::memory_order_release);
  std::lock_guard<std::mutex> lock(list_lock);
  free_slots.push_back(slot);
}

void LiveTemporary::hold(bool held) {
  if (slot_) static_cast<Slot*>(slot_)->removed_if_ended.store(!held, std::memory_order_release);
}


}  // namespace platform
