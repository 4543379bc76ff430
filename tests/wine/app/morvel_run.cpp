/*
 * Runs morvel.exe as a child process for the life of one object. Both constructors go through
 * start, which passes the trace path and an optional hold in the environment, and then poll until
 * the program reaches the state they need. Only then is window_ set, so it stays null after a
 * failure. The destructor lets a held program go, ends it if it still runs and removes the trace.
 * program_folder must be set before the first object is made.
 */
#include "morvel_run.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "process_window.h"
#include "temporary_file.h"
#include "traced_reports.h"
#include "wait_until.h"

namespace morvel_test {

std::string program_folder;

MorvelRun::MorvelRun() : trace_path_(win32_test::make_temporary_file("mvt")) {
    if (!start(nullptr)) {
        return;
    }
    // The window is listed from inside CreateWindowExA, before WM_CREATE has made the
    // controls; it is shown when the creation is complete.
    HWND found = nullptr;
    const auto complete = [&] {
        found = win32_test::find_main_window(process_.dwProcessId);
        return found != nullptr && IsWindowVisible(found);
    };
    // WaitForInputIdle gives 0 only once the program waits for input with none pending; a timeout
    // or an error is nonzero and fails the start.
    if (!wait_until(complete) ||
        WaitForInputIdle(process_.hProcess, static_cast<DWORD>(default_patience.count())) != 0) {
        ADD_FAILURE() << "no window of class " << morvel::window::main_window_class_name << " from morvel.exe";
        return;
    }
    window_ = found;
    thread_id_ = GetWindowThreadProcessId(window_, nullptr);
}

MorvelRun::MorvelRun(HeldAtReport hold) : trace_path_(win32_test::make_temporary_file("mvt")) {
    // Named after this process and object: no other run can set it.
    const std::string event_name = "morvel-test-hold-" + std::to_string(GetCurrentProcessId()) + "-" +
                                   std::to_string(reinterpret_cast<std::uintptr_t>(this));
    // Made before the start, because the board goes on without waiting if it cannot open the
    // event. Manual reset keeps it set, so a release that comes before the board's wait still
    // counts.
    hold_event_ = CreateEventA(nullptr, TRUE, FALSE, event_name.c_str());
    const std::string variable = std::to_string(hold.report) + " " + event_name;
    if (hold_event_ == nullptr || !start(variable.c_str())) {
        ADD_FAILURE() << "cannot start morvel.exe held at report " << hold.report;
        return;
    }
    HWND found = nullptr;
    // A program stopped inside a report may still be creating its window, so neither visibility
    // nor idle input is awaited here.
    const auto held = [&] {
        found = win32_test::find_main_window(process_.dwProcessId);
        return found != nullptr && read_traced_reports(trace_path_).size() >= hold.report;
    };
    if (!wait_until(held)) {
        ADD_FAILURE() << "morvel.exe did not reach report " << hold.report << " with its window made";
        return;
    }
    window_ = found;
    thread_id_ = GetWindowThreadProcessId(window_, nullptr);
}

// The child inherits the environment; the trace file and the hold are the only changes.
bool MorvelRun::start(const char* hold) {
    const std::string image = program_folder + "\\morvel.exe";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    SetEnvironmentVariableA("TESSEL_VIRTUAL_TRACE", trace_path_.c_str());
    SetEnvironmentVariableA("TESSEL_VIRTUAL_HOLD", hold);
    const BOOL created = CreateProcessA(image.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr,
                                        program_folder.c_str(), &startup, &process_);
    // A null value removes the variable, so children started later by this process do not inherit
    // this run's settings.
    SetEnvironmentVariableA("TESSEL_VIRTUAL_TRACE", nullptr);
    SetEnvironmentVariableA("TESSEL_VIRTUAL_HOLD", nullptr);
    if (!created) {
        ADD_FAILURE() << "cannot start " << image << ", error " << GetLastError();
    }
    return created != FALSE;
}

void MorvelRun::release() const {
    if (hold_event_ != nullptr) {
        SetEvent(hold_event_);
    }
}

MorvelRun::~MorvelRun() {
    release();
    if (process_.hProcess != nullptr) {
        if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
            // Termination is only requested here; the wait after it lets the process finish before
            // its trace file is deleted.
            TerminateProcess(process_.hProcess, 99);
            WaitForSingleObject(process_.hProcess, INFINITE);
        }
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }
    if (hold_event_ != nullptr) {
        CloseHandle(hold_event_);
    }
    DeleteFileA(trace_path_.c_str());
}

DWORD MorvelRun::wait_for_exit() {
    if (WaitForSingleObject(process_.hProcess, static_cast<DWORD>(default_patience.count())) != WAIT_OBJECT_0) {
        return STILL_ACTIVE;
    }
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
}

}  // namespace morvel_test
