// Values only morvel.exe's own process can read (its fonts, brushes, icons): window_probe.dll
// is loaded into the running program and its probe runs on a thread there.
#pragma once

#include <windows.h>

#include <map>
#include <string>

namespace morvel_test {

// The probe's key=value lines for the process that owns window; empty, with a test failure
// added, if the probe could not be run.
std::map<std::string, std::string> probe_in_process(HWND window);

}  // namespace morvel_test
