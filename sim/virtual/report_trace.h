// The trace channel of the virtual board: when TESSEL_VIRTUAL_TRACE names a file, every
// report written to the board is appended to it as one line (see trace_line.h), for
// seeing what a program sends and replaying it (lcd-replay, lcd-png).
#pragma once

#include <cstdint>
#include <span>

namespace sim::virtual_board {

class ReportTrace {
public:
    ReportTrace() = default;
    ReportTrace(const ReportTrace&) = delete;
    ReportTrace& operator=(const ReportTrace&) = delete;
    ~ReportTrace();

    // Opens the file on the first report; without the variable, or when the file cannot
    // be opened, nothing is traced.
    void record(std::span<const std::uint8_t> report);

private:
    bool opened_ = false;
    void* file_ = nullptr;
    std::int64_t first_tick_ = 0;
    std::int64_t ticks_per_second_ = 1;
};

}  // namespace sim::virtual_board
