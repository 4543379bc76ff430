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

// arguments: the command line after the program's name, as UTF-16, so it reaches the
// program whatever the ANSI code page. unplug: the virtual board's TESSEL_VIRTUAL_UNPLUG.
LcdRun run_lcd(const std::string& folder, const std::wstring& arguments, const char* unplug = nullptr);

}  // namespace lcd_test
