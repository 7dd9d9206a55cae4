/*
 * Sets TZ and makes the C library reread it; the destructor restores the saved value, or removes
 * the variable where none was set.
 */
#include "time_zone.h"

#include <cstdlib>
#include <ctime>

namespace {

void set_zone(const std::optional<std::string>& zone) {
#ifdef _WIN32
  _putenv_s("TZ", zone ? zone->c_str() : "");
  _tzset();
#else
  if (zone) setenv("TZ", zone->c_str(), 1);
  else unsetenv("TZ");
  tzset();
#endif
}

}  // namespace

TimeZone::TimeZone(const std::string& zone) {
  if (const char* now = std::getenv("TZ")) before_ = now;
  set_zone(zone);
}

TimeZone::~TimeZone() { set_zone(before_); }
