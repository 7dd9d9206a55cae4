#include "platform/clock.h"

#include <ctime>

namespace platform {

std::optional<CivilTime> local_time(std::int64_t utc_seconds) {
  // localtime_r need not look at TZ again; a zone changed since the last call counts.
  tzset();
  const auto moment = static_cast<std::time_t>(utc_seconds);
  std::tm local{};
  if (moment != utc_seconds || !localtime_r(&moment, &local)) return std::nullopt;
  return CivilTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

}  // namespace platform
