#include "platform/errors.h"

#include <cstring>
#include <mutex>

namespace platform {

std::string error_text(const std::error_code& error) {
  // strerror may share one buffer between threads; the copy is made while no other call can write it.
  static std::mutex strerror_buffer;
  std::lock_guard<std::mutex> lock(strerror_buffer);
  return std::strerror(error.value());
}

bool name_taken(const std::error_code& error) { return error == std::errc::file_exists; }

bool name_refused(const std::error_code& error) { return error == std::errc::invalid_argument; }

}  // namespace platform
