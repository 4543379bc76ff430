// morvel-lcd.exe. The command line is read as UTF-16, so halfwidth katakana arrive intact
// whatever the ANSI code page.
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <new>
#include <span>
#include <string_view>

#include "bounded_text.h"
#include "lcd_tool.h"
#include "local_clock.h"

namespace {

// The bytes of an argument in UTF-8 with its terminating zero, or 0 when it is not valid
// UTF-16.
std::size_t utf8_size(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    return size > 0 ? static_cast<std::size_t>(size) : 0;
}

// The arguments after the program's name in UTF-8, in one block of the process heap sized
// from the command line: the spans first, then their texts, each with its zero.
class Utf8Arguments {
public:
    Utf8Arguments() = default;
    Utf8Arguments(const Utf8Arguments&) = delete;
    Utf8Arguments& operator=(const Utf8Arguments&) = delete;
    ~Utf8Arguments() {
        if (block_ != nullptr) {
            HeapFree(GetProcessHeap(), 0, block_);
        }
    }

    bool reserve(std::size_t count, std::size_t text_bytes) {
        block_ = HeapAlloc(GetProcessHeap(), 0, count * sizeof(lcd_tool::Argument) + text_bytes);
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
    LocalClockLines clock;
    // Windows lists no interface the user cannot open, so there is nothing more to tell.
    const lcd_tool::System system{clock, nullptr};
    return lcd_tool::run(utf8.view(), system, output);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    StandardStreams output;
    const int code = run_tool(argc, argv, output);
    output.flush();
    return code;
}
