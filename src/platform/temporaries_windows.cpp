// The list of live temporary files. Windows ending the session reaches the window's thread
// as a message, where any code may run: the list is a plain one under a lock.
#include "platform/temporaries.h"

#include <list>
#include <mutex>

#include "platform/files.h"
#include "platform/windows_common.h"

namespace platform {

namespace {

struct Listed {
  std::wstring path;
  bool held = false;
};

std::mutex list_lock;
// Never destroyed: a run the window stopped waiting for may end after the process began
// to exit, and still take its temporaries off the list.
std::list<Listed>& listed = *new std::list<Listed>;

}  // namespace

LiveTemporary::LiveTemporary(const Folder& folder, const std::string& name) {
  std::lock_guard<std::mutex> lock(list_lock);
  slot_ = new std::list<Listed>::iterator(listed.insert(listed.end(), {folder.path_ / path_from_utf8(name)}));
}

LiveTemporary::~LiveTemporary() {
  auto* entry = static_cast<std::list<Listed>::iterator*>(slot_);
  std::lock_guard<std::mutex> lock(list_lock);
  listed.erase(*entry);
  delete entry;
}

void LiveTemporary::hold(bool held) {
  std::lock_guard<std::mutex> lock(list_lock);
  (*static_cast<std::list<Listed>::iterator*>(slot_))->held = held;
}

void remove_live_temporaries() {
  std::lock_guard<std::mutex> lock(list_lock);
  for (const Listed& entry : listed) {
    if (!entry.held) DeleteFileW(entry.path.c_str());
  }
}

}  // namespace platform
