#include "lcd_run.h"

#include <fstream>
#include <iterator>

#include "temporary_file.h"

namespace lcd_test {
namespace {

constexpr DWORD patience_ms = 30000;

HANDLE inheritable_file(const std::string& path) {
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

}  // namespace

LcdRun run_lcd(const std::string& folder, const std::wstring& arguments, const char* unplug) {
    const std::string trace = win32_test::make_temporary_file("lct");
    const std::string out = win32_test::make_temporary_file("lco");
    const std::string err = win32_test::make_temporary_file("lce");
    const HANDLE out_file = inheritable_file(out);
    const HANDLE err_file = inheritable_file(err);

    const std::wstring image = wide(folder) + L"\\morvel-lcd.exe";
    std::wstring command_line = L"\"" + image + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = INVALID_HANDLE_VALUE;
    startup.hStdOutput = out_file;
    startup.hStdError = err_file;
    PROCESS_INFORMATION process{};
    // The child inherits the environment; the trace file and the unplug plan are the changes.
    SetEnvironmentVariableA("TESSEL_VIRTUAL_TRACE", trace.c_str());
    SetEnvironmentVariableA("TESSEL_VIRTUAL_UNPLUG", unplug);
    const BOOL created = CreateProcessW(image.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        wide(folder).c_str(), &startup, &process);
    SetEnvironmentVariableA("TESSEL_VIRTUAL_TRACE", nullptr);
    SetEnvironmentVariableA("TESSEL_VIRTUAL_UNPLUG", nullptr);
    CloseHandle(out_file);
    CloseHandle(err_file);

    LcdRun run;
    if (created) {
        if (WaitForSingleObject(process.hProcess, patience_ms) == WAIT_OBJECT_0) {
            GetExitCodeProcess(process.hProcess, &run.code);
        } else {
            TerminateProcess(process.hProcess, 99);
            WaitForSingleObject(process.hProcess, INFINITE);
        }
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    run.out = contents(out);
    run.err = contents(err);
    run.reports = morvel_test::read_traced_reports(trace);
    for (const std::string& path : {trace, out, err}) {
        DeleteFileA(path.c_str());
    }
    return run;
}

}  // namespace lcd_test
