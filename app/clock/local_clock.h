// The local date and time as the panel shows them, read from the system's clock when
// called: "yyyy/MM/dd " with a trailing space, and "HH:mm:ss" on the 24-hour clock.
// One implementation file per system.
#pragma once

#include <array>
#include <cstdint>

#include "panel_script.h"

namespace morvel::clock {

// Room for a formatted date or time, given to the format zero-filled: when it fails and
// leaves the buffer alone, the line stays blank.
using ClockText = std::array<char, 255>;

void format_local_date(ClockText& text);
void format_local_time(ClockText& text);

// Line 0 the date, line 1 the time: two readings of the clock, the date first.
class LocalClockLines final : public panel_script::LineSource {
public:
    panel::PanelText line_text(std::int16_t line) override {
        text_ = {};
        line == 0 ? format_local_date(text_) : format_local_time(text_);
        return {text_.data(), text_.size()};
    }

private:
    ClockText text_;
};

}  // namespace morvel::clock
