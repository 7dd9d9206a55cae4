// Sets the process's time zone for a test, as TZ does on both systems ("KST-9" is nine hours
// east of UTC, "EST+5" five hours west), and puts the one before back.
#pragma once

#include <optional>
#include <string>

class TimeZone {
 public:
  explicit TimeZone(const std::string& zone);
  ~TimeZone();
  TimeZone(const TimeZone&) = delete;
  TimeZone& operator=(const TimeZone&) = delete;

 private:
  std::optional<std::string> before_;
};
