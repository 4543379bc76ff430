#include <algorithm>
#include <array>
#include <cstddef>

#include "messages.h"
#include "panel_runs.h"
#include "panel_text.h"
#include "panel_wait.h"

namespace morvel::lcd_tool {
namespace {

constexpr char stand_in = '?';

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

// While the board is away the frames wait, and the feed tries it again at most once a
// retry interval after the end of its last try (a write to a board that stalls returns only
// at the system's timeout), and never before the display would try it.
class Feed {
public:
    Feed(panel::Display& display, Output& output) : display_(display), output_(output) {}

    void attempt() {
        const bool reached = display_.flush();
        last_try_ = panel::clock_ms();
        if (reached) {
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
        if (!away_ || retry_in_ms() == 0) {
            attempt();
        }
    }

    // While a frame waits for the board: how long until the next try may come.
    bool retry_due_in(std::uint32_t& milliseconds) const {
        if (!away_ || !pending_) {
            return false;
        }
        milliseconds = static_cast<std::uint32_t>(retry_in_ms());
        return true;
    }

    bool pending() const { return pending_; }
    bool away() const { return away_; }

private:
    std::uint64_t retry_in_ms() const {
        const std::uint64_t since = panel::clock_ms() - last_try_;
        const std::uint64_t own = since < panel::retry_interval_ms ? panel::retry_interval_ms - since : 0;
        return std::max(own, display_.retry_in_ms());
    }

    panel::Display& display_;
    Output& output_;
    std::uint64_t last_try_ = 0;
    bool away_ = false;
    bool pending_ = false;
};

}  // namespace

int run_feed(panel::Display& display, LineReader& reader, Output& output) {
    Feed feed(display, output);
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
        // The system's sleep and its clock may tick apart: wait until the display agrees.
        std::uint32_t due = 0;
        while (feed.retry_due_in(due) && due > 0) {
            panel::wait_ms(due);
        }
        feed.attempt();
    }
    if (unreadable) {
        return input_failed;
    }
    return feed.pending() ? write_failed : shown;
}

}  // namespace morvel::lcd_tool
