/*
 * Loads tessel.dll at run time from this module's own folder and forwards the uio_ calls to it.
 * bind_tessel_beside fills one shared table of function pointers once all five exports are found,
 * and release_tessel empties it. The uio_ functions at the end go through that table, or return a
 * fixed value while nothing is bound. The table has no lock, so binding and releasing must not
 * overlap with calls from another thread.
 */
#include "tessel_beside.h"

#include <windows.h>

#include "tessel.h"

// This module's own base, which the linker defines for every PE image.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace morvel::smartie {
namespace {

using Transfer = std::int32_t(TESSEL_CALL*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t);

// The exports' names as the target's tessel.dll has them: decorated on x86, plain on x64.
#define TESSEL_EXPORT(function) TESSEL_NAME_PREFIX #function TESSEL_NAME_SUFFIX

// Either wholly empty or wholly filled. The pointers are valid only while the module stays loaded,
// so they are set and cleared together with it.
struct Library {
    HMODULE module = nullptr;
    Transfer find = nullptr;
    Transfer getdevs = nullptr;
    Transfer seldev = nullptr;
    Transfer free = nullptr;
    Transfer out = nullptr;
};

Library library;
// Backs the view own_folder returns: a later call overwrites the text an earlier view shows.
char folder_text[MAX_PATH * 2] = {};

template <typename Function>
Function exported(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The folder of this DLL with its trailing backslash, in wide characters; 0 when too long.
std::size_t own_folder_wide(wchar_t* path, std::size_t capacity) {
    const HMODULE self = reinterpret_cast<HMODULE>(&__ImageBase);
    const DWORD length = GetModuleFileNameW(self, path, static_cast<DWORD>(capacity));
    // GetModuleFileNameW returns the full capacity when it had to cut the path, so a length equal
    // to it counts as too long.
    if (length == 0 || length >= capacity) {
        return 0;
    }
    std::size_t end = length;
    while (end > 0 && path[end - 1] != L'\\' && path[end - 1] != L'/') {
        --end;
    }
    return end;
}

}  // namespace

Binding bind_tessel_beside() {
    if (library.module != nullptr) {
        return Binding::bound;
    }
    constexpr wchar_t file[] = L"tessel.dll";
    wchar_t path[MAX_PATH * 2];
    // Holds back 11 characters for the file name and its terminator: 520 - 11 = 509, so folder is
    // at most 508 and the copy below ends at index 518 or earlier.
    const std::size_t folder = own_folder_wide(path, sizeof path / sizeof path[0] - sizeof file / sizeof file[0]);
    if (folder == 0) {
        return Binding::not_found;
    }
    for (std::size_t i = 0; i < sizeof file / sizeof file[0]; ++i) {
        path[folder + i] = file[i];
    }
    // A full path: the loader takes that file alone; the altered search order has its own
    // imports (Windows' DLLs) looked for from its folder, never from the current one.
    const HMODULE module = LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr) {
        return GetLastError() == ERROR_BAD_EXE_FORMAT ? Binding::other_bitness : Binding::not_found;
    }
    Library bound{module,
                  exported<Transfer>(module, TESSEL_EXPORT(uio_find)),
                  exported<Transfer>(module, TESSEL_EXPORT(uio_getdevs)),
                  exported<Transfer>(module, TESSEL_EXPORT(uio_seldev)),
                  exported<Transfer>(module, TESSEL_EXPORT(uio_free)),
                  exported<Transfer>(module, TESSEL_EXPORT(uio_out))};
    if (!bound.find || !bound.getdevs || !bound.seldev || !bound.free || !bound.out) {
        // The module is not in the table yet, so release_tessel would not free it.
        FreeLibrary(module);
        return Binding::not_tessel;
    }
    library = bound;
    return Binding::bound;
}

// Comes after the last call meant for the board, since uio_free no longer reaches the library once
// the table is empty. With nothing bound it changes nothing, so Init can call it after a failed
// bind.
void release_tessel() {
    if (library.module != nullptr) {
        FreeLibrary(library.module);
    }
    library = {};
}

std::string_view own_folder() {
    wchar_t path[MAX_PATH * 2];
    const std::size_t folder = own_folder_wide(path, sizeof path / sizeof path[0]);
    const int length = folder == 0 ? 0
                                   : WideCharToMultiByte(CP_ACP, 0, path, static_cast<int>(folder), folder_text,
                                                         sizeof folder_text, nullptr, nullptr);
    // Given an explicit length, the conversion writes no terminator, so the view carries the
    // length; a failed conversion returns 0 and gives an empty view.
    return {folder_text, length > 0 ? static_cast<std::size_t>(length) : 0};
}

}  // namespace morvel::smartie

using morvel::smartie::library;

extern "C" {

std::int32_t TESSEL_CALL uio_find(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) noexcept {
    // Any nonzero answer makes StatusDisplay::look_now report the board absent, before it asks for
    // the device count.
    return library.find ? library.find(a, b, c, d) : -2;
}
std::int32_t TESSEL_CALL uio_getdevs(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) noexcept {
    return library.getdevs ? library.getdevs(a, b, c, d) : 0;
}
std::int32_t TESSEL_CALL uio_seldev(std::int32_t index, std::int32_t b, std::int32_t c, std::int32_t d) noexcept {
    return library.seldev ? library.seldev(index, b, c, d) : 0;
}
std::int32_t TESSEL_CALL uio_free(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) noexcept {
    return library.free ? library.free(a, b, c, d) : 0;
}
std::int32_t TESSEL_CALL uio_out(std::int32_t port, std::int32_t value, std::int32_t extended,
                                 std::int32_t d) noexcept {
    return library.out ? library.out(port, value, extended, d) : -1;
}

}
