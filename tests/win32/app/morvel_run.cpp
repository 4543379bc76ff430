/*
 * Runs morvel.exe as a child process for the length of one test, with a temporary trace file
 * handed over in the environment. The constructor returns normally even on failure: it records a
 * test failure and leaves window_ unset, so a test has to check the window before using it. The
 * destructor ends the child and deletes the file.
 */
#include "morvel_run.h"

#include <gtest/gtest.h>

#include "process_window.h"
#include "temporary_file.h"
#include "wait_until.h"

namespace morvel_test {

// Must be set before a MorvelRun is made: it gives both the image path and the child's working
// folder.
std::string program_folder;

MorvelRun::MorvelRun() : trace_path_(win32_test::make_temporary_file("mvt")) {
    const std::string image = program_folder + "\\morvel.exe";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    // The child inherits the environment; the trace file is the only change.
    SetEnvironmentVariableA("TESSEL_VIRTUAL_TRACE", trace_path_.c_str());
    const BOOL created = CreateProcessA(image.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr,
                                        program_folder.c_str(), &startup, &process_);
    // Cleared on success and failure alike, so that no later child inherits this run's trace path.
    SetEnvironmentVariableA("TESSEL_VIRTUAL_TRACE", nullptr);
    if (!created) {
        ADD_FAILURE() << "cannot start " << image << ", error " << GetLastError();
        return;
    }
    // The window is listed from inside CreateWindowExA, before WM_CREATE has made the
    // controls; it is shown when the creation is complete.
    HWND found = nullptr;
    const auto complete = [&] {
        found = win32_test::find_main_window(process_.dwProcessId);
        return found != nullptr && IsWindowVisible(found);
    };
    // WaitForInputIdle gives 0 once the child waits for input; a timeout or an error is nonzero.
    if (!wait_until(complete) || WaitForInputIdle(process_.hProcess, 5000) != 0) {
        ADD_FAILURE() << "no window of class " << main_window_class_name << " from " << image;
        return;
    }
    window_ = found;
    thread_id_ = GetWindowThreadProcessId(window_, nullptr);
}

MorvelRun::~MorvelRun() {
    if (process_.hProcess != nullptr) {
        if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(process_.hProcess, 99);
            // TerminateProcess returns before the process is gone, and its open trace file could
            // make the delete below fail.
            WaitForSingleObject(process_.hProcess, INFINITE);
        }
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }
    DeleteFileA(trace_path_.c_str());
}

// STILL_ACTIVE (259) means the child did not end in time; it goes on running until the destructor.
DWORD MorvelRun::wait_for_exit() {
    if (WaitForSingleObject(process_.hProcess, static_cast<DWORD>(default_patience.count())) != WAIT_OBJECT_0) {
        return STILL_ACTIVE;
    }
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
}

}  // namespace morvel_test
