// morvel-lcd.exe. The command line is read as UTF-16, so halfwidth katakana arrive intact
// whatever the ANSI code page.
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <optional>
#include <span>
#include <string_view>

#include "bounded_text.h"
#include "lcd_tool.h"
#include "local_clock.h"

namespace {

// A command line holds at most 32767 UTF-16 units, and every argument after the program's
// name takes two of them at least, its separator counted. A unit becomes at most three
// bytes of UTF-8 (a surrogate pair four), and each argument's terminating zero one more.
constexpr std::size_t command_line_units = 32767;
constexpr std::size_t most_arguments = command_line_units / 2;

// The arguments after the program's name in UTF-8, on wmain's stack: zero-filled statics
// would take their size in the file, as the toolchain puts them in .data when each datum
// has a section of its own.
struct Utf8Arguments {
    lcd_tool::Argument arguments[most_arguments];
    char storage[3 * command_line_units + most_arguments];
};

// The argument in UTF-8 at the start of room, without its terminating zero.
std::optional<lcd_tool::Argument> utf8_of(const wchar_t* text, std::span<char> room) {
    const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, room.data(),
                                         static_cast<int>(room.size()), nullptr, nullptr);
    if (size <= 0) {
        return std::nullopt;
    }
    return room.first(static_cast<std::size_t>(size) - 1);
}

// Text that goes out in one write, when nothing longer comes.
constexpr std::size_t one_write = 4096;

// A console takes UTF-16, which it shows whatever its code page: the text goes in pieces
// that end between characters, as each byte of UTF-8 makes a unit at most.
void write_console(HANDLE console, std::string_view utf8) {
    wchar_t wide[one_write];
    while (!utf8.empty()) {
        std::size_t size = std::min(utf8.size(), std::size(wide));
        for (int back = 0; back < 3 && size < utf8.size() && (utf8[size] & 0xC0) == 0x80; ++back) {
            --size;
        }
        const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(size), wide,
                                               static_cast<int>(std::size(wide)));
        DWORD written = 0;
        WriteConsoleW(console, wide, static_cast<DWORD>(length), &written, nullptr);
        utf8.remove_prefix(size);
    }
}

// A file or a pipe gets UTF-8.
void write_text(DWORD which, std::string_view utf8) {
    if (utf8.empty()) {
        return;
    }
    const HANDLE stream = GetStdHandle(which);
    DWORD mode = 0;
    if (GetConsoleMode(stream, &mode)) {
        write_console(stream, utf8);
    } else {
        DWORD written = 0;
        WriteFile(stream, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
    }
}

// What the tool writes to one stream, kept until the run ends or the room is full: a
// message it writes in parts goes out in one write.
class StreamBuffer {
public:
    explicit StreamBuffer(DWORD which) : which_(which) {}

    void write(std::string_view text) {
        if (text.size() > text_.size() - length_) {
            flush();
        }
        if (text.size() > text_.size()) {
            write_text(which_, text);
            return;
        }
        std::copy(text.begin(), text.end(), text_.begin() + static_cast<std::ptrdiff_t>(length_));
        length_ += text.size();
    }

    void flush() {
        write_text(which_, {text_.data(), length_});
        length_ = 0;
    }

private:
    DWORD which_;
    std::array<char, one_write> text_;
    std::size_t length_ = 0;
};

class StandardStreams final : public lcd_tool::Output {
public:
    void out(std::string_view text) override { out_.write(text); }
    void err(std::string_view text) override { err_.write(text); }

    // The output first, then the errors.
    void flush() {
        out_.flush();
        err_.flush();
    }

private:
    StreamBuffer out_{STD_OUTPUT_HANDLE};
    StreamBuffer err_{STD_ERROR_HANDLE};
};

// The arguments after the program's name in UTF-8, then the tool.
int run_tool(int argc, wchar_t** argv, lcd_tool::Output& output) {
    const std::size_t count = argc > 1 ? static_cast<std::size_t>(argc - 1) : 0;
    if (count > most_arguments) {
        output.err("morvel-lcd: the command line is too long\n");
        return lcd_tool::bad_usage;
    }
    Utf8Arguments utf8;
    std::span<char> room(utf8.storage);
    for (std::size_t i = 0; i < count; ++i) {
        const std::optional<lcd_tool::Argument> arg = utf8_of(argv[i + 1], room);
        if (!arg) {
            output.err(BoundedText<64>().append("morvel-lcd: argument ", decimal(i + 1), " is not valid UTF-16\n"));
            return lcd_tool::bad_usage;
        }
        utf8.arguments[i] = *arg;
        room = room.subspan(arg->size() + 1);
    }
    LocalClockLines clock;
    // Windows lists no interface the user cannot open, so there is nothing more to tell.
    const lcd_tool::System system{clock, nullptr};
    return lcd_tool::run(std::span(utf8.arguments, count), system, output);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    StandardStreams output;
    const int code = run_tool(argc, argv, output);
    output.flush();
    return code;
}
