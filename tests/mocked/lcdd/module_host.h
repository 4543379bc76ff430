// The LCDd module loaded as LCDd 0.5.9's core loads it (dlopen, the data symbols, the
// functions by prefix, the driver record with the core's services), so that a test can
// call its entry points in LCDd's order where running LCDd itself cannot: the reload
// (close, then init again), which LCDd does only in daemon mode, where umockdev's
// preload loses the mocked node.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "lcdd_driver.h"

namespace lcdd_test {

// What the module told the core's log, level and text, since the program started.
std::vector<std::pair<int, std::string>>& reported();

class ModuleHost {
public:
    // Loads the module; the section's keys are what config_get_string answers.
    ModuleHost(const std::string& module_file, std::map<std::string, std::string> keys);
    ~ModuleHost();
    ModuleHost(const ModuleHost&) = delete;
    ModuleHost& operator=(const ModuleHost&) = delete;

    int init() { return driver_.init(&driver_); }
    void close() { driver_.close(&driver_); }
    // One frame as the core draws it: clear, the text on line 1, flush.
    void frame(const std::string& text);

private:
    void* handle_ = nullptr;
    LcddDriver driver_{};
    std::map<std::string, std::string> keys_;
};

}  // namespace lcdd_test
