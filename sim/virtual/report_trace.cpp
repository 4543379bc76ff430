#include "report_trace.h"

#include <windows.h>

#include <string>

#include "trace_line.h"

namespace sim::virtual_board {

ReportTrace::~ReportTrace() {
    if (file_ != nullptr) {
        CloseHandle(file_);
    }
}

void ReportTrace::record(std::span<const std::uint8_t> report) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    if (!opened_) {
        opened_ = true;
        char path[MAX_PATH];
        const DWORD length = GetEnvironmentVariableA("TESSEL_VIRTUAL_TRACE", path, sizeof path);
        if (length == 0 || length >= sizeof path) {
            return;
        }
        // Append-only access: every WriteFile lands at the end even if another process
        // appends to the same file; readers may watch it while the program runs.
        HANDLE file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            return;
        }
        file_ = file;
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        ticks_per_second_ = frequency.QuadPart;
        first_tick_ = now.QuadPart;
    }
    if (file_ == nullptr) {
        return;
    }
    const double milliseconds =
        static_cast<double>(now.QuadPart - first_tick_) * 1000.0 / static_cast<double>(ticks_per_second_);
    const std::string line = trace_line(report, milliseconds);
    // One unbuffered write per line: the line is in the file when the report returns.
    DWORD written = 0;
    WriteFile(file_, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

}  // namespace sim::virtual_board
