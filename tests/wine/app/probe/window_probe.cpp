// window_probe.dll: loaded into a running morvel.exe by a test, which then starts
// probe_window on a thread of that process. Nothing happens at load time (loader lock).
#include <windows.h>

#include <string>

#include "process_window.h"
#include "readouts.h"

namespace {

enum ProbeResult : DWORD { probed = 0, no_window = 1, cannot_write = 2 };

bool write_file(const char* path, const std::string& text) {
    const HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    const BOOL ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == text.size();
}

}  // namespace

// A thread start routine: the parameter is the output file's path, in this process's memory.
extern "C" __declspec(dllexport) DWORD WINAPI probe_window(void* output_path) {
    const HWND window = win32_test::find_main_window(GetCurrentProcessId());
    if (window == nullptr) {
        return no_window;
    }
    const std::string lines = window_probe::control_fonts(window) + window_probe::class_values(window);
    return write_file(static_cast<const char*>(output_path), lines) ? probed : cannot_write;
}
