/*
 * Turns dateTime text into seconds counted from 1970-01-01 and calendar times back into text. Both
 * public readers go through read_time, whose helpers move one shared position from left to right;
 * the checked fields then become a day count and seconds. A time with a zone goes on to the
 * platform's local time, while one without is turned back into the same calendar fields by civil.
 * Nothing here keeps state between calls.
 */
#include "split/track_times.h"

#include <cstdint>
#include <cstdio>

#include "text/text.h"

namespace split {
namespace {

// Reads exactly `digits` decimal digits at `at`, moving past them.
std::optional<int> number(std::string_view text, std::size_t& at, std::size_t digits) {
  // Checked before the loop so that no index passes the end; on failure `at` stays where it was.
  if (at + digits > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    const char c = text[at + i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  at += digits;
  return value;
}

// Moves only on a match, so read_time can try '.' or 'Z' and, on false, test the same character
// for something else.
bool take(std::string_view text, std::size_t& at, char expected) {
  if (at >= text.size() || text[at] != expected) return false;
  ++at;
  return true;
}

bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// `month` must be 1 to 12, since it indexes the table; read_time checks it first.
int days_in_month(int year, int month) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap(year) ? 29 : days[month - 1];
}

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar.
std::int64_t days_from_civil(std::int64_t year, int month, int day) {
  // Years run from March here, which puts the leap day last: January and February count to the
  // year before.
  year -= month <= 2;
  // Division drops towards zero, so negative years are shifted to round down: -1 gives era -1,
  // year 399 of it.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t year_of_era = year - era * 400;
  // For 3 May the month index is 2: (153 * 2 + 2) / 5 = 61 days of March and April, plus 3 - 1,
  // gives 63.
  const std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

// The calendar date and time `seconds` after 1970-01-01 00:00, zones aside.
platform::CivilTime civil(std::int64_t seconds) {
  // Rounds down as well: second -1 is day -1 with 86399 seconds gone, 23:59:59 on 1969-12-31.
  const std::int64_t days = (seconds >= 0 ? seconds : seconds - 86399) / 86400;
  const std::int64_t of_day = seconds - days * 86400;
  const std::int64_t shifted = days + 719468;
  const std::int64_t era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
  const std::int64_t day_of_era = shifted - era * 146097;
  // Leap days are taken out before dividing: the era's last day, 146096, becomes 145999 and gives
  // year 399, where 146096 / 365 would give 400.
  const std::int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  // Undoes the month formula of days_from_civil: day 63 gives (315 + 2) / 153 = 2, May, and then
  // 63 - 61 + 1 = 3.
  const std::int64_t month_index = (5 * day_of_year + 2) / 153;
  const int day = static_cast<int>(day_of_year - (153 * month_index + 2) / 5 + 1);
  const int month = static_cast<int>(month_index < 10 ? month_index + 3 : month_index - 9);
  const int year = static_cast<int>(year_of_era + era * 400 + (month <= 2));
  return {year, month, day, static_cast<int>(of_day / 3600), static_cast<int>(of_day / 60 % 60), static_cast<int>(of_day % 60)};
}

// The seconds of a dateTime from 1970-01-01 00:00, and whether it gives its zone (the
// seconds are then UTC's); nothing where the text is no dateTime.
struct ReadTime {
  std::int64_t seconds;
  bool zoned;
};
std::optional<ReadTime> read_time(std::string_view date_time) {
  const std::string_view text = text::trim_white_space(date_time);
  std::size_t at = 0;
  // Years of four digits: the ones a track can have been recorded in.
  const auto year = number(text, at, 4);
  if (!year || *year == 0 || !take(text, at, '-')) return std::nullopt;
  const auto month = number(text, at, 2);
  if (!month || *month < 1 || *month > 12 || !take(text, at, '-')) return std::nullopt;
  const auto day = number(text, at, 2);
  if (!day || *day < 1 || *day > days_in_month(*year, *month) || !take(text, at, 'T')) return std::nullopt;
  const auto hour = number(text, at, 2);
  if (!hour || !take(text, at, ':')) return std::nullopt;
  const auto minute = number(text, at, 2);
  if (!minute || *minute > 59 || !take(text, at, ':')) return std::nullopt;
  const auto second = number(text, at, 2);
  if (!second || *second > 59) return std::nullopt;
  // 24:00:00 is the end of the day, the same moment as the next day's start.
  if (*hour > 24 || (*hour == 24 && (*minute != 0 || *second != 0))) return std::nullopt;
  if (take(text, at, '.')) {
    // The fraction's digits are passed over and dropped, but a point needs at least one.
    const std::size_t fraction = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    if (at == fraction) return std::nullopt;
  }

  // Hour 24 needs no case of its own: its 86400 seconds carry into the next day.
  std::int64_t seconds = (days_from_civil(*year, *month, *day) * 24 + *hour) * 3600 + *minute * 60 + *second;
  if (at == text.size()) return ReadTime{seconds, false};
  if (take(text, at, 'Z')) {
  } else if (text[at] == '+' || text[at] == '-') {
    const int sign = text[at++] == '+' ? 1 : -1;
    const auto zone_hours = number(text, at, 2);
    if (!zone_hours || !take(text, at, ':')) return std::nullopt;
    const auto zone_minutes = number(text, at, 2);
    if (!zone_minutes || *zone_minutes > 59 || *zone_hours * 60 + *zone_minutes > 14 * 60) return std::nullopt;
    // A zone ahead of UTC is subtracted: 15:12+09:00 becomes 06:12.
    seconds -= sign * (*zone_hours * 3600 + *zone_minutes * 60);
  } else {
    return std::nullopt;
  }
  if (at != text.size()) return std::nullopt;
  return ReadTime{seconds, true};
}

}  // namespace

std::optional<platform::CivilTime> local_start(std::string_view date_time) {
  const std::optional<ReadTime> read = read_time(date_time);
  if (!read) return std::nullopt;
  return read->zoned ? platform::local_time(read->seconds) : civil(read->seconds);  // no zone: local already
}

// Whether a zone was given is lost here, so a difference between a zoned and an unzoned time is
// off by the unstated offset.
std::optional<std::int64_t> seconds_since_epoch(std::string_view date_time) {
  const std::optional<ReadTime> read = read_time(date_time);
  if (!read) return std::nullopt;
  return read->seconds;
}

std::string date_text(const platform::CivilTime& time) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", time.year, time.month, time.day);
  return text;
}

std::string date_and_time_text(const platform::CivilTime& time) {
  char text[24];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", time.year, time.month, time.day, time.hour, time.minute);
  return text;
}

}  // namespace split
