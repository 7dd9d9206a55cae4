// The machine's time zone.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

// A date and time on the calendar, without a zone.
struct CivilTime {
  int year, month, day, hour, minute, second;
};

// The local time of the machine's time zone (TZ where it is set) at `utc_seconds` since
// 1970-01-01 00:00 UTC; nothing where the system cannot tell it.
std::optional<CivilTime> local_time(std::int64_t utc_seconds);

}  // namespace platform
