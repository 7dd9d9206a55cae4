#include "platform/clock.h"

#include <ctime>

namespace platform {

std::optional<CivilTime> local_time(std::int64_t utc_seconds) {
  // The C runtime takes the zone from TZ where it is set, else from Windows.
  _tzset();
  const __time64_t moment = utc_seconds;
  std::tm local{};
  if (_localtime64_s(&local, &moment) != 0) return std::nullopt;
  return CivilTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

}  // namespace platform
