// The hold channel of the tests' virtual board: when TESSEL_VIRTUAL_HOLD is
// "<count> <event>", the board takes its count-th report (traced first) and then waits
// until the named event is set, at most a minute, before it answers. A test holds the
// program at a known point this way, inside the write that ends its panel start, say, and
// knows what the program has and has not done yet.
#pragma once

#include <cstdint>
#include <string>

namespace held_board {

class ReportHold {
public:
    // Reads the variable at the first report.
    void after_report();

private:
    bool read_ = false;
    std::uint64_t hold_at_ = 0;  // 0: no hold
    std::uint64_t reports_ = 0;
    std::string event_name_;
};

}  // namespace held_board
