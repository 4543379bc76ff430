// The local date and time as the panel shows them, read from the system's clock when
// called: "yyyy/MM/dd " with a trailing space, and "HH:mm:ss" on the 24-hour clock.
// One implementation file per system.
#pragma once

#include <cstdint>
#include <string>

#include "panel_script.h"

std::string local_date_text();
std::string local_time_text();

// Line 0 the date, line 1 the time: two readings of the clock, the date first.
class LocalClockLines final : public panel_script::LineSource {
public:
    std::string line_text(std::int16_t line) override { return line == 0 ? local_date_text() : local_time_text(); }
};
