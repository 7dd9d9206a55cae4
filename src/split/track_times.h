// When a track starts, as people read it: the local date and time of its first time element.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace split {

// The local time of an XML Schema dateTime ("2024-05-03T06:12:00Z",
// "2024-05-03T15:12:00.5+09:00"): with a zone, in the machine's time zone; without one, as it
// stands, for it is local already. Nothing where the text is no dateTime (white space
// around it aside) or the system cannot place it.
std::optional<platform::CivilTime> local_start(std::string_view date_time);

// The seconds from 1970-01-01 00:00 UTC to a dateTime that gives its zone, or to one that
// does not as if it were UTC: what the gap between two times is reckoned from.
std::optional<std::int64_t> seconds_since_epoch(std::string_view date_time);

// "2024-05-03" and "2024-05-03 06:12".
std::string date_text(const platform::CivilTime& time);
std::string date_and_time_text(const platform::CivilTime& time);

}  // namespace split
