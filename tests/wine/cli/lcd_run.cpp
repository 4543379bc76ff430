/*
 * Runs morvel-lcd.exe as a child process, with temporary files as its standard streams and
 * environment variables to set up the virtual board. start_lcd returns without waiting, so a
 * caller can act while the program runs. finish then waits, gathers the exit code, output and
 * traced reports, and deletes the files, so it is called once for each start. run_lcd does both in
 * one step.
 */
#include "lcd_run.h"

#include <fstream>
#include <iterator>

#include "temporary_file.h"

namespace lcd_test {
namespace {

constexpr DWORD patience_ms = 30000;

HANDLE inheritable_file(const std::string& path) {
    // TRUE makes the handle inheritable; without it the child could not use the file as a standard
    // stream.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::wstring wide(const std::string& text) {
    return {text.begin(), text.end()};  // the build's folders are ASCII
}

HANDLE readable_file(const std::string& path) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, &inherit, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

}  // namespace

StartedRun start_lcd(const std::string& folder, const std::wstring& arguments, const RunOptions& options) {
    StartedRun run;
    run.trace = win32_test::make_temporary_file("lct");
    run.out = win32_test::make_temporary_file("lco");
    run.err = win32_test::make_temporary_file("lce");
    run.in = win32_test::make_temporary_file("lci");
    // The temporary stream closes at the end of this statement, so the input is on disk before the
    // child can read it.
    std::ofstream(run.in, std::ios::binary) << options.input;
    const HANDLE out_file = inheritable_file(run.out);
    const HANDLE err_file = inheritable_file(run.err);
    const HANDLE in_file = options.with_input ? readable_file(run.in) : INVALID_HANDLE_VALUE;

    const std::wstring image = wide(folder) + L"\\morvel-lcd.exe";
    // The arguments are appended as they are, so the caller does any quoting. CreateProcessW may
    // write to this buffer, hence a string that is not const.
    std::wstring command_line = L"\"" + image + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in_file;
    startup.hStdOutput = options.output_closed ? INVALID_HANDLE_VALUE : out_file;
    startup.hStdError = err_file;
    PROCESS_INFORMATION process{};
    // The child inherits the environment; the trace file and the unplug plan are the changes.
    SetEnvironmentVariableA("TESSEL_VIRTUAL_TRACE", run.trace.c_str());
    // A null value removes the variable, so the child does not inherit an earlier setting.
    SetEnvironmentVariableA("TESSEL_VIRTUAL_UNPLUG", options.unplug);
    SetEnvironmentVariableA("TESSEL_VIRTUAL_SIZE", options.size);
    const BOOL created = CreateProcessW(image.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        wide(folder).c_str(), &startup, &process);
    // The child has its own copy of the environment by now; clearing ours keeps these settings
    // from later children.
    SetEnvironmentVariableA("TESSEL_VIRTUAL_TRACE", nullptr);
    SetEnvironmentVariableA("TESSEL_VIRTUAL_UNPLUG", nullptr);
    SetEnvironmentVariableA("TESSEL_VIRTUAL_SIZE", nullptr);
    CloseHandle(out_file);
    CloseHandle(err_file);
    if (in_file != INVALID_HANDLE_VALUE) {
        CloseHandle(in_file);
    }
    if (created) {
        CloseHandle(process.hThread);
        run.process = process.hProcess;
    }
    return run;
}

LcdRun finish(StartedRun& started) {
    LcdRun run;
    if (started.process != nullptr) {
        if (WaitForSingleObject(started.process, patience_ms) == WAIT_OBJECT_0) {
            GetExitCodeProcess(started.process, &run.code);
        } else {
            // After a timeout run.code is left as it was; the 99 is not read back.
            TerminateProcess(started.process, 99);
            // TerminateProcess does not wait for the end, and the files are read and deleted only
            // once the child is gone.
            WaitForSingleObject(started.process, INFINITE);
        }
        CloseHandle(started.process);
        started.process = nullptr;
    }
    run.out = contents(started.out);
    run.err = contents(started.err);
    run.reports = morvel_test::read_traced_reports(started.trace);
    for (const std::string& path : {started.trace, started.out, started.err, started.in}) {
        DeleteFileA(path.c_str());
    }
    return run;
}

LcdRun run_lcd(const std::string& folder, const std::wstring& arguments, const RunOptions& options) {
    StartedRun started = start_lcd(folder, arguments, options);
    return finish(started);
}

LcdRun run_lcd(const std::string& folder, const std::wstring& arguments, const char* unplug) {
    RunOptions options;
    options.unplug = unplug;
    return run_lcd(folder, arguments, options);
}

}  // namespace lcd_test
