// One run of morvel.exe, started from a folder that holds it beside a tessel.dll, with its
// board reports traced to a file of its own.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

namespace morvel_test {

// Where the build put morvel.exe with the virtual-board tessel.dll; set by main.
extern std::string program_folder;

class MorvelRun {
public:
    // Starts the program and waits for its main window, shown and idle; a failed start
    // fails the test.
    MorvelRun();
    // Starts the program over the tests' virtual board with its hold channel and waits
    // until the board holds it in its report-th write, with its main window made; it goes
    // on at release().
    struct HeldAtReport {
        std::size_t report;
    };
    explicit MorvelRun(HeldAtReport hold);
    ~MorvelRun();
    MorvelRun(const MorvelRun&) = delete;
    MorvelRun& operator=(const MorvelRun&) = delete;

    HWND window() const { return window_; }
    HWND control(int id) const { return GetDlgItem(window_, id); }
    DWORD thread_id() const { return thread_id_; }
    const std::string& trace_path() const { return trace_path_; }
    bool started() const { return window_ != nullptr; }

    void release() const;

    // The exit code, or STILL_ACTIVE if the program has not ended in time.
    DWORD wait_for_exit();

private:
    bool start(const char* hold);

    std::string trace_path_;
    HANDLE hold_event_ = nullptr;
    PROCESS_INFORMATION process_{};
    HWND window_ = nullptr;
    DWORD thread_id_ = 0;
};

}  // namespace morvel_test
