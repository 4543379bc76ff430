// morvel-lcd.exe. The command line is read as UTF-16, so halfwidth katakana arrive intact
// whatever the ANSI code page.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "lcd_tool.h"
#include "local_clock.h"

namespace {

std::optional<std::string> utf8_of(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) {
        return std::nullopt;
    }
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, utf8.data(), size, nullptr, nullptr);
    utf8.resize(static_cast<std::size_t>(size) - 1);  // the terminating zero
    return utf8;
}

// A console gets UTF-16, which it shows whatever its code page; a file or a pipe gets UTF-8.
void write_text(DWORD which, const std::string& utf8) {
    if (utf8.empty()) {
        return;
    }
    const HANDLE stream = GetStdHandle(which);
    DWORD written = 0;
    DWORD mode = 0;
    if (GetConsoleMode(stream, &mode)) {
        const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(length), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
        WriteConsoleW(stream, wide.data(), static_cast<DWORD>(length), &written, nullptr);
    } else {
        WriteFile(stream, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        std::optional<std::string> arg = utf8_of(argv[i]);
        if (!arg) {
            write_text(STD_ERROR_HANDLE, "morvel-lcd: argument " + std::to_string(i) + " is not valid UTF-16\n");
            return lcd_tool::bad_usage;
        }
        args.push_back(std::move(*arg));
    }
    LocalClockLines clock;
    // Windows lists no interface the user cannot open, so there is nothing more to tell.
    const lcd_tool::System system{clock, nullptr};
    lcd_tool::Output output;
    const int code = lcd_tool::run(args, system, output);
    write_text(STD_OUTPUT_HANDLE, output.out);
    write_text(STD_ERROR_HANDLE, output.err);
    return code;
}
