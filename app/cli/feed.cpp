#include <array>
#include <cstddef>

#include "messages.h"
#include "panel_runs.h"
#include "panel_text.h"
#include "panel_wait.h"

namespace morvel::lcd_tool {
namespace {

constexpr std::uint8_t stand_in = '?';
constexpr std::uint64_t retry_ms = 1000;

// The characters (and stray bytes) told of already: each is told once.
class ToldOnce {
public:
    bool first_time(char32_t character) {
        for (std::size_t i = 0; i < count_; ++i) {
            if (told_[i] == character) {
                return false;
            }
        }
        if (count_ < told_.size()) {
            told_[count_++] = character;
            return true;
        }
        return false;  // past the room, quiet rather than repeating itself
    }

private:
    std::array<char32_t, 64> told_{};
    std::size_t count_ = 0;
};
// Stray bytes apart from characters: above any code point.
constexpr char32_t stray_byte = 0x110000;

std::size_t utf8_length(unsigned char lead) {
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC0 && lead < 0xE0) {
        return 2;
    }
    if (lead >= 0xE0 && lead < 0xF0) {
        return 3;
    }
    if (lead >= 0xF0 && lead < 0xF8) {
        return 4;
    }
    return 1;
}

// The line into panel codes in place, each character the panel lacks as the stand-in.
std::string_view lenient_codes(std::span<char> text, std::uint64_t input_line, ToldOnce& told, Output& output) {
    std::size_t out = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t length = utf8_length(static_cast<unsigned char>(text[at]));
        if (length > text.size() - at) {
            length = text.size() - at;
        }
        std::array<char, 4> one{};
        for (std::size_t i = 0; i < length; ++i) {
            one[i] = text[at + i];
        }
        const panel_text::Conversion conversion = panel_text::to_panel_codes(std::span(one.data(), length));
        if (conversion.ok()) {
            text[out++] = conversion.codes[0];
            at += length;
            continue;
        }
        text[out++] = static_cast<char>(stand_in);
        if (conversion.problem == panel_text::Problem::not_utf8) {
            if (told.first_time(stray_byte + conversion.byte)) {
                tell(output, {"input line ", decimal(input_line), ": byte 0x", hex(conversion.byte, 2),
                              " is not UTF-8; shown as ?"});
            }
            at += 1;
            continue;
        }
        if (told.first_time(conversion.character)) {
            const BoundedText<10> number = BoundedText<10>().append("U+", hex(conversion.character, 4));
            if (panel_text::printable(conversion.character)) {
                tell(output, {"input line ", decimal(input_line), ": \"", std::string_view(one.data(), length), "\" (",
                              number, ") is not on the panel; shown as ?"});
            } else {
                tell(output, {"input line ", decimal(input_line), ": ", number, " is not on the panel; shown as ?"});
            }
        }
        at += length;
    }
    return {text.data(), out};
}

class Feed {
public:
    Feed(panel::Display& display, const System& system, Output& output)
        : display_(display), system_(system), output_(output) {}

    void attempt() {
        last_try_ = system_.milliseconds_now();
        if (display_.flush()) {
            if (away_) {
                tell(output_, {"the board is back"});
            }
            away_ = false;
            pending_ = false;
            return;
        }
        if (!away_) {
            tell(output_, {"a write to the board failed; the feed goes on and tries again once a second"});
        }
        away_ = true;
        pending_ = true;
    }

    void frame_complete() {
        pending_ = true;
        if (!away_ || waited() >= retry_ms) {
            attempt();
        }
    }

    // While a frame waits for the board: how long until the next try may come.
    bool retry_due_in(std::uint32_t& milliseconds) const {
        if (!away_ || !pending_) {
            return false;
        }
        const std::uint64_t since = waited();
        milliseconds = since >= retry_ms ? 0 : static_cast<std::uint32_t>(retry_ms - since);
        return true;
    }

    bool pending() const { return pending_; }
    bool away() const { return away_; }
    std::uint64_t waited() const { return system_.milliseconds_now() - last_try_; }

private:
    panel::Display& display_;
    const System& system_;
    Output& output_;
    std::uint64_t last_try_ = 0;
    bool away_ = false;
    bool pending_ = false;
};

}  // namespace

int run_feed(panel::Display& display, LineReader& reader, const System& system, Output& output) {
    Feed feed(display, system, output);
    ToldOnce told;
    const int lines = display.geometry().lines;
    int line = 0;
    std::uint64_t input_line = 0;
    for (;;) {
        std::uint32_t due = 0;
        if (feed.retry_due_in(due) && !reader.line_ready()) {
            if (due == 0 || !reader.input().wait(due)) {
                feed.attempt();
                continue;
            }
        }
        std::span<char> text;
        const LineReader::Got got = reader.next(text);
        if (got == LineReader::Got::failed) {
            tell(output, {"standard input cannot be read"});
        }
        if (got != LineReader::Got::line) {
            break;
        }
        ++input_line;
        const std::string_view codes = lenient_codes(text, input_line, told, output);
        for (int column = 0; column < display.geometry().columns; ++column) {
            display.put(column, line, ' ');
        }
        display.write(0, line, codes);
        if (++line == lines) {
            line = 0;
            feed.frame_complete();
        }
    }
    if (line > 0 || feed.pending()) {
        // The last frame, whole or not: once more when the board was away, after the pause.
        if (feed.away()) {
            std::uint32_t due = 0;
            feed.retry_due_in(due);
            if (due > 0) {
                panel::wait_ms(due);
            }
        }
        feed.attempt();
    }
    return feed.pending() ? write_failed : shown;
}

}  // namespace morvel::lcd_tool
