/*
 * Checks the local date and time texts for fixed moments in several time zones. Each table row
 * puts its zone into TZ through a scoped object, formats the moment into two buffers and compares
 * both; leaving the scope restores TZ before the next row.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "local_clock_posix.h"

using namespace morvel::clock;

namespace {

// Sets TZ for one test and puts the old one back.
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) {
            // Copied, because the setenv below may invalidate the pointer getenv returned.
            old_ = old;
        }
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZone() {
        if (old_) {
            setenv("TZ", old_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    std::optional<std::string> old_;
};

struct ClockCase {
    const char* zone;
    std::time_t moment;
    const char* date;
    const char* time;
};

// 2026-05-07 00:05:03 UTC is 1778112303.
TEST(LocalClockText, DateWithTrailingSpaceAndTwentyFourHourTimeInTheLocalZone) {
    // POSIX signs run the other way: Etc/GMT-9 is nine hours ahead of UTC, so 00:05:03 reads
    // 09:05:03.
    const ClockCase cases[] = {
        {"UTC", 1778112303, "2026/05/07 ", "00:05:03"},
        {"Etc/GMT-9", 1778112303, "2026/05/07 ", "09:05:03"},
        {"Etc/GMT+5", 1778112303, "2026/05/06 ", "19:05:03"},   // the day before
        {"Etc/GMT-11", 1778112303 + 12 * 3600, "2026/05/07 ", "23:05:03"},
        {"UTC", 1767225599, "2025/12/31 ", "23:59:59"},
    };
    for (const ClockCase& c : cases) {
        const TimeZone zone(c.zone);
        ClockText date{};
        ClockText time{};
        format_local_date_at(c.moment, date);
        format_local_time_at(c.moment, time);
        EXPECT_STREQ(date.data(), c.date) << c.zone;
        EXPECT_STREQ(time.data(), c.time) << c.zone;
    }
}

}  // namespace
