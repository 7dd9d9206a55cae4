// When a track starts, read from an XML Schema dateTime in the machine's time zone.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "split/track_times.h"
#include "time_zone.h"

namespace {

std::string local(const std::string& date_time) {
  const std::optional<platform::CivilTime> time = split::local_start(date_time);
  return time ? split::date_and_time_text(*time) + ":" + std::to_string(time->second) : "none";
}

}  // namespace

TEST(TrackTimes, AreReadInTheMachinesTimeZone) {
  struct Case { const char* zone; const char* date_time; const char* local; };
  const Case cases[] = {
      // A zone moves the time into the machine's, across midnight either way.
      {"KST-9", "2024-05-02T22:30:00Z", "2024-05-03 07:30:0"},
      {"EST+5", "2024-05-03T02:30:00Z", "2024-05-02 21:30:0"},
      {"KST-9", "2024-05-03T06:00:00+09:00", "2024-05-03 06:00:0"},
      {"UTC+0", "2024-05-03T06:00:00.125-02:30", "2024-05-03 08:30:0"},
      {"KST-9", "2023-12-31T20:00:00Z", "2024-01-01 05:00:0"},
      {"KST-9", "2024-02-29T23:59:59Z", "2024-03-01 08:59:59"},
      // Without a zone the time is local already, in any zone.
      {"EST+5", "2024-05-03T06:12:07", "2024-05-03 06:12:7"},
      {"KST-9", " \n2024-05-03T06:12:00.5 ", "2024-05-03 06:12:0"},
      // 24:00:00 is the next day's start.
      {"KST-9", "2024-12-31T24:00:00", "2025-01-01 00:00:0"},
      // No dateTime: no start.
      {"KST-9", "", "none"},
      {"KST-9", "2024-05-03", "none"},
      {"KST-9", "2024-05-03 06:00:00Z", "none"},
      {"KST-9", "2024-02-30T06:00:00Z", "none"},
      {"KST-9", "2023-02-29T06:00:00Z", "none"},
      {"KST-9", "2024-13-01T06:00:00Z", "none"},
      {"KST-9", "2024-05-03T24:00:01", "none"},
      {"KST-9", "2024-05-03T06:60:00Z", "none"},
      {"KST-9", "2024-05-03T06:00:00+15:00", "none"},
      {"KST-9", "2024-05-03T06:00:00.Z", "none"},
      {"KST-9", "2024-05-03T06:00:00ZZ", "none"},
      {"KST-9", "24-05-03T06:00:00Z", "none"},
      {"KST-9", "0000-05-03T06:00:00Z", "none"},
  };
  for (const Case& c : cases) {
    const TimeZone zone(c.zone);
    EXPECT_EQ(local(c.date_time), c.local) << c.zone << " " << c.date_time;
  }
}
