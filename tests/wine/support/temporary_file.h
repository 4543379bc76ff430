// The temporary folder, and files of their own in it made empty, for a test to hand to a
// program.
#pragma once

#include <windows.h>

#include <string>

namespace win32_test {

// With its trailing backslash.
inline std::string temporary_folder() {
    char folder[MAX_PATH];
    const DWORD length = GetTempPathA(sizeof folder, folder);
    return length == 0 || length >= sizeof folder ? std::string() : std::string(folder, length);
}

// The prefix: up to three letters that tell whose file it is.
inline std::string make_temporary_file(const char* prefix) {
    char path[MAX_PATH];
    return GetTempFileNameA(temporary_folder().c_str(), prefix, 0, path) == 0 ? std::string() : std::string(path);
}

}  // namespace win32_test
