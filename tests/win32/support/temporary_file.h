// A file of its own in the temporary folder, made empty, for a test to hand to a program.
#pragma once

#include <windows.h>

#include <string>

namespace win32_test {

// The prefix: up to three letters that tell whose file it is.
inline std::string make_temporary_file(const char* prefix) {
    char folder[MAX_PATH];
    char path[MAX_PATH];
    if (GetTempPathA(sizeof folder, folder) == 0 || GetTempFileNameA(folder, prefix, 0, path) == 0) {
        return {};
    }
    return path;
}

}  // namespace win32_test
