// The POSIX side of the local clock: a moment in the local time zone (TZ) as the panel's
// date and time texts.
#pragma once

#include <ctime>

#include "local_clock.h"

namespace morvel::clock {

void format_local_date_at(std::time_t moment, ClockText& text);
void format_local_time_at(std::time_t moment, ClockText& text);

}  // namespace morvel::clock
