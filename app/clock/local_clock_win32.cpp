/*
 * Lets Windows read the clock and format it into the caller's buffer.
 */
#include "local_clock.h"

#include <windows.h>

namespace morvel::clock {

void format_local_date(ClockText& text) {
    // The null time selects the current local date; an explicit picture requires zero flags.
    GetDateFormatA(LOCALE_SYSTEM_DEFAULT, 0, nullptr, "yyyy/MM/dd ", text.data(), static_cast<int>(text.size()));
}

void format_local_time(ClockText& text) {
    GetTimeFormatA(LOCALE_SYSTEM_DEFAULT, 0, nullptr, "HH:mm:ss", text.data(), static_cast<int>(text.size()));
}

}  // namespace morvel::clock
