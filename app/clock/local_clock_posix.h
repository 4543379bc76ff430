// The POSIX side of the local clock: a moment in the local time zone (TZ) as the panel's
// date and time texts.
#pragma once

#include <ctime>
#include <string>

std::string local_date_text_at(std::time_t moment);
std::string local_time_text_at(std::time_t moment);
