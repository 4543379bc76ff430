#include <array>
#include <cstddef>

#include "messages.h"
#include "panel_runs.h"
#include "panel_text.h"
#include "panel_wait.h"

namespace morvel::lcd_tool {
namespace {

constexpr char stand_in = '?';
constexpr std::uint64_t retry_ms = 1000;

// Each character the panel lacks, and each stray byte, told once with the input line
// where it first came.
class ToldOnce final : public panel_text::ProblemSink {
public:
    explicit ToldOnce(Output& output) : output_(output) {}

    void problem(const panel_text::Conversion& conversion) override {
        // Stray bytes apart from characters: above any code point.
        if (!first_time(conversion.problem == panel_text::Problem::not_utf8 ? stray_byte + conversion.byte
                                                                             : conversion.character)) {
            return;
        }
        tell(output_, {"input line ", decimal(input_line), ": ", panel_text::describe_character_problem(conversion),
                       "; shown as ", std::string_view(&stand_in, 1)});
    }

    std::uint64_t input_line = 0;

private:
    static constexpr char32_t stray_byte = 0x110000;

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

    Output& output_;
    std::array<char32_t, 64> told_{};
    std::size_t count_ = 0;
};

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
            tell(output_, {board_list::write_failed(display_.bus().failure()),
                           "; the feed goes on and tries again once a second"});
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
    ToldOnce told(output);
    bool unreadable = false;
    const int lines = display.geometry().lines;
    int line = 0;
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
            input_error(output);
            unreadable = true;
        }
        if (got != LineReader::Got::line) {
            break;
        }
        ++told.input_line;
        const std::string_view codes = panel_text::to_panel_codes_or(text, stand_in, told);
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
    if (unreadable) {
        return input_failed;
    }
    return feed.pending() ? write_failed : shown;
}

}  // namespace morvel::lcd_tool
