// morvel-lcd.exe. The command line is read as UTF-16, so halfwidth katakana arrive intact
// whatever the ANSI code page.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <new>
#include <span>
#include <string_view>

#include "board_list.h"
#include "bounded_text.h"
#include "lcd_tool.h"
#include "panel_wait.h"
#include "local_clock.h"

namespace morvel {
namespace {

// The bytes of an argument in UTF-8 with its terminating zero, or 0 when it is not valid
// UTF-16.
std::size_t utf8_size(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    return size > 0 ? static_cast<std::size_t>(size) : 0;
}

// The arguments after the program's name in UTF-8, in one block of the C library's heap
// sized from the command line: the spans first, then their texts, each with its zero.
class Utf8Arguments {
public:
    Utf8Arguments() = default;
    Utf8Arguments(const Utf8Arguments&) = delete;
    Utf8Arguments& operator=(const Utf8Arguments&) = delete;
    ~Utf8Arguments() { std::free(block_); }

    bool reserve(std::size_t count, std::size_t text_bytes) {
        // One byte more: malloc(0) may give null, which would read as no memory.
        block_ = std::malloc(count * sizeof(lcd_tool::Argument) + text_bytes + 1);
        if (block_ == nullptr) {
            return false;
        }
        arguments_ = static_cast<lcd_tool::Argument*>(block_);
        room_ = {reinterpret_cast<char*>(arguments_ + count), text_bytes};
        return true;
    }

    // Converts the next argument into the room left, which reserve() made for it.
    void add(const wchar_t* text) {
        const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, room_.data(),
                                             static_cast<int>(room_.size()), nullptr, nullptr);
        const std::size_t length = size > 0 ? static_cast<std::size_t>(size) - 1 : 0;
        ::new (static_cast<void*>(arguments_ + count_)) lcd_tool::Argument(room_.first(length));
        ++count_;
        room_ = room_.subspan(size > 0 ? static_cast<std::size_t>(size) : 0);
    }

    std::span<const lcd_tool::Argument> view() const { return {arguments_, count_}; }

private:
    void* block_ = nullptr;
    lcd_tool::Argument* arguments_ = nullptr;
    std::size_t count_ = 0;
    std::span<char> room_;
};

// Text that goes out in one write, when nothing longer comes.
constexpr std::size_t one_write = 4096;

// A console takes UTF-16, which it shows whatever its code page: the text goes in pieces
// that end between characters, as each byte of UTF-8 makes a unit at most.
bool write_console(HANDLE console, std::string_view utf8) {
    wchar_t wide[one_write];
    while (!utf8.empty()) {
        std::size_t size = std::min(utf8.size(), std::size(wide));
        for (int back = 0; back < 3 && size < utf8.size() && (utf8[size] & 0xC0) == 0x80; ++back) {
            --size;
        }
        const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(size), wide,
                                               static_cast<int>(std::size(wide)));
        DWORD written = 0;
        if (!WriteConsoleW(console, wide, static_cast<DWORD>(length), &written, nullptr)) {
            return false;
        }
        utf8.remove_prefix(size);
    }
    return true;
}

// A file or a pipe gets UTF-8. False when the text did not all go out.
bool write_text(DWORD which, std::string_view utf8) {
    if (utf8.empty()) {
        return true;
    }
    const HANDLE stream = GetStdHandle(which);
    DWORD mode = 0;
    if (GetConsoleMode(stream, &mode)) {
        return write_console(stream, utf8);
    }
    DWORD written = 0;
    return WriteFile(stream, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr) &&
           written == utf8.size();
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
            note(write_text(which_, text));
            return;
        }
        std::copy(text.begin(), text.end(), text_.begin() + static_cast<std::ptrdiff_t>(length_));
        length_ += text.size();
    }

    void flush() {
        note(write_text(which_, {text_.data(), length_}));
        length_ = 0;
    }

    // The system's error of the first write that failed, or 0.
    DWORD failure() const { return failure_; }

private:
    void note(bool written) {
        if (!written && failure_ == 0) {
            failure_ = GetLastError() != 0 ? GetLastError() : ERROR_WRITE_FAULT;
        }
    }

    DWORD which_;
    DWORD failure_ = 0;
    std::array<char, one_write> text_;
    std::size_t length_ = 0;
};

class StandardStreams final : public lcd_tool::Output {
public:
    void out(std::string_view text) override { out_.write(text); }
    void err(std::string_view text) override {
        err_.write(text);
        if (!text.empty() && text.back() == '\n') {
            err_.flush();
        }
    }

    // The output first, then the errors; a failed write of the output is told, and
    // false.
    bool flush() {
        out_.flush();
        const DWORD failure = out_.failure();
        if (failure != 0) {
            err_.write(BoundedText<64>().append("morvel-lcd: <stdout>: cannot write (error ", decimal(failure), ")\n"));
        }
        err_.flush();
        return failure == 0;
    }

private:
    StreamBuffer out_{STD_OUTPUT_HANDLE};
    StreamBuffer err_{STD_ERROR_HANDLE};
};

// Standard input as bytes: a pipe is waited on by looking into it, a console by its
// handle; a file never waits.
class StandardInput final : public lcd_tool::Input {
public:
    std::ptrdiff_t read(std::span<char> room) override {
        DWORD got = 0;
        if (!ReadFile(GetStdHandle(STD_INPUT_HANDLE), room.data(), static_cast<DWORD>(room.size()), &got, nullptr)) {
            // The writer's end closed: the end of input.
            return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
        }
        return static_cast<std::ptrdiff_t>(got);
    }

    bool wait(std::uint32_t milliseconds) override {
        const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
        switch (GetFileType(input)) {
        case FILE_TYPE_PIPE:
            for (std::uint32_t waited = 0;; waited += pipe_look_ms) {
                DWORD available = 0;
                if (!PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr) || available > 0) {
                    return true;
                }
                if (waited >= milliseconds) {
                    return false;
                }
                Sleep(pipe_look_ms);
            }
        case FILE_TYPE_CHAR:
            return WaitForSingleObject(input, milliseconds) == WAIT_OBJECT_0;
        default:
            return true;
        }
    }

private:
    static constexpr std::uint32_t pipe_look_ms = 20;
};

// The arguments after the program's name in UTF-8, then the tool.
int run_tool(int argc, wchar_t** argv, lcd_tool::Output& output) {
    const std::size_t count = argc > 1 ? static_cast<std::size_t>(argc - 1) : 0;
    std::size_t text_bytes = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t size = utf8_size(argv[i + 1]);
        if (size == 0) {
            output.err(BoundedText<64>().append("morvel-lcd: argument ", decimal(i + 1), " is not valid UTF-16\n"));
            return lcd_tool::bad_usage;
        }
        text_bytes += size;
    }
    Utf8Arguments utf8;
    if (!utf8.reserve(count, text_bytes)) {
        output.err("morvel-lcd: no memory for the arguments\n");
        return lcd_tool::bad_usage;
    }
    for (std::size_t i = 0; i < count; ++i) {
        utf8.add(argv[i + 1]);
    }
    clock::LocalClockLines clock;
    StandardInput input;
    // Windows lists no interface the user cannot open, so there is nothing more to tell.
    const lcd_tool::System system{clock, board_list::find_in_two_walks, nullptr, input, panel::clock_ms};
    return lcd_tool::run(utf8.view(), system, output);
}

}  // namespace
}  // namespace morvel

int wmain(int argc, wchar_t** argv) {
    using namespace morvel;
    StandardStreams output;
    const int code = run_tool(argc, argv, output);
    if (!output.flush()) {
        return code == lcd_tool::shown ? lcd_tool::output_failed : code;
    }
    return code;
}
