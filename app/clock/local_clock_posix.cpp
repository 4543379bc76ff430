/*
 * Reads the system clock on each call and turns that moment into local date or time text in the
 * caller's buffer.
 */
#include "local_clock_posix.h"

namespace morvel::clock {

namespace {

// Leaves the text alone when the moment has no local time.
void format_local(std::time_t moment, const char* format, ClockText& text) {
    std::tm local{};
    if (localtime_r(&moment, &local) != nullptr) {
        // The size bounds the write, terminating null included; a four-digit year gives 11 date
        // characters, trailing space counted.
        std::strftime(text.data(), text.size(), format, &local);
    }
}

}  // namespace

void format_local_date_at(std::time_t moment, ClockText& text) {
    format_local(moment, "%Y/%m/%d ", text);
}

void format_local_time_at(std::time_t moment, ClockText& text) {
    format_local(moment, "%H:%M:%S", text);
}

void format_local_date(ClockText& text) {
    format_local_date_at(std::time(nullptr), text);
}

void format_local_time(ClockText& text) {
    format_local_time_at(std::time(nullptr), text);
}

}  // namespace morvel::clock
