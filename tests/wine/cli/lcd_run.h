// One run of morvel-lcd.exe from a folder that holds it beside a tessel.dll: its exit code,
// what it wrote to its output and error files, and the reports the virtual board traced.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "traced_reports.h"

namespace lcd_test {

struct LcdRun {
    DWORD code = STILL_ACTIVE;  // also when it did not end in time
    std::string out;            // as written, UTF-8
    std::string err;
    std::vector<morvel_test::TracedReport> reports;
};

// How a run's standard streams are set up beyond the defaults.
struct RunOptions {
    const char* unplug = nullptr;  // the virtual board's TESSEL_VIRTUAL_UNPLUG
    const char* size = nullptr;    // the virtual board's TESSEL_VIRTUAL_SIZE
    std::string input;             // standard input, from a file holding these bytes
    bool with_input = false;       // false: no standard input at all
    bool output_closed = false;    // no standard output handle
};

// arguments: the command line after the program's name, as UTF-16, so it reaches the
// program whatever the ANSI code page. unplug: the virtual board's TESSEL_VIRTUAL_UNPLUG.
LcdRun run_lcd(const std::string& folder, const std::wstring& arguments, const char* unplug = nullptr);
LcdRun run_lcd(const std::string& folder, const std::wstring& arguments, const RunOptions& options);

// Started, not waited for: the caller waits with finish().
struct StartedRun {
    HANDLE process = nullptr;
    std::string trace, out, err, in;
};
StartedRun start_lcd(const std::string& folder, const std::wstring& arguments, const RunOptions& options);
LcdRun finish(StartedRun& run);

}  // namespace lcd_test
