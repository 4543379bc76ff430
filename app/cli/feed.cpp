#include <algorithm>
#include <array>
#include <cstddef>

#include "feed_line.h"
#include "messages.h"
#include "panel_runs.h"
#include "panel_text.h"
#include "panel_wait.h"

namespace morvel::lcd_tool {
namespace {

using panel_text::stand_in;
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

    // The next try is a retry interval after this one ends (a write to a board that stalls
    // returns only at the system's timeout), and never before the display would try.
    void attempt() {
        const bool reached = display_.flush();
        last_try_ = system_.milliseconds_now();
        if (reached) {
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
    std::uint64_t retry_in_ms() const {
        const std::uint64_t since = system_.milliseconds_now() - last_try_;
        const std::uint64_t own = since >= retry_ms ? 0 : retry_ms - since;
        return std::max(own, display_.retry_in_ms());
    }

private:
    panel::Display& display_;
    const System& system_;
    Output& output_;
    std::uint64_t last_try_ = 0;
    bool away_ = false;
    bool pending_ = false;
};

// The frame's lines as the input gave them, each drawn from where its scroll stands.
class FeedFrame {
public:
    FeedFrame(panel::Display& display, const FeedOptions& options) : display_(display), options_(options) {}

    void set_line(int line, std::span<char> utf8, ToldOnce& told) {
        const auto at = static_cast<std::size_t>(line);
        lines_[at].set(utf8, columns(), stand_in, told);
        scrolls_[at].fit(overflow(line));
        lines_[at].draw(display_, line, scrolls_[at].offset());
    }

    bool any_scrolls() const {
        for (int line = 0; line < display_.geometry().lines; ++line) {
            if (overflow(line) > 0) {
                return true;
            }
        }
        return false;
    }

    // One step of every line that scrolls: true when one moved.
    bool step() {
        bool moved = false;
        for (int line = 0; line < display_.geometry().lines; ++line) {
            const auto at = static_cast<std::size_t>(line);
            if (scrolls_[at].step(overflow(line))) {
                lines_[at].draw(display_, line, scrolls_[at].offset());
                moved = true;
            }
        }
        return moved;
    }

    // At the end of input: every line that scrolls goes on until it is back at its start.
    void input_ended() {
        for (std::size_t at = 0; at < scrolls_.size(); ++at) {
            passes_at_end_[at] = scrolls_[at].passes();
        }
    }
    bool passes_done() const {
        for (int line = 0; line < display_.geometry().lines; ++line) {
            const auto at = static_cast<std::size_t>(line);
            if (overflow(line) > 0 && scrolls_[at].passes() == passes_at_end_[at]) {
                return false;
            }
        }
        return true;
    }

private:
    int columns() const { return display_.geometry().columns; }
    int overflow(int line) const {
        return options_.scroll ? lines_[static_cast<std::size_t>(line)].width() - columns() : 0;
    }

    panel::Display& display_;
    const FeedOptions& options_;
    std::array<FeedLine, 4> lines_{};
    std::array<LineScroll, 4> scrolls_{};
    std::array<std::uint32_t, 4> passes_at_end_{};
};

constexpr std::uint64_t never = UINT64_MAX;

}  // namespace

int run_feed(panel::Display& display, LineReader& reader, const System& system, Output& output,
             const FeedOptions& options) {
    Feed feed(display, system, output);
    ToldOnce told(output);
    FeedFrame frame(display, options);
    bool reading = true;
    bool unreadable = false;
    bool frame_seen = false;
    const int lines = display.geometry().lines;
    int line = 0;
    std::uint64_t next_step = never;
    std::uint64_t next_refresh = never;
    for (;;) {
        // What falls due apart from input: a look for the board, between frames the next
        // scroll step and the next rewrite.
        std::uint32_t retry = 0;
        const std::uint64_t now = system.milliseconds_now();
        std::uint64_t wake = feed.retry_due_in(retry) ? now + retry : never;
        const bool scrolling = frame_seen && line == 0 && frame.any_scrolls();
        if (scrolling) {
            wake = std::min(wake, next_step);
        } else if (options.scroll) {
            next_step = now + options.scroll_ms;  // a line that starts scrolling waits its step
        }
        if (line == 0 && reading && options.refresh_ms > 0) {
            wake = std::min(wake, next_refresh);
        }
        if (!reading && (!scrolling || frame.passes_done())) {
            break;
        }
        if (reading) {
            // Input first; what falls due while none comes is done after the wait.
            bool read_now = wake == never || reader.line_ready();
            if (!read_now && wake > now) {
                read_now = reader.input().wait(static_cast<std::uint32_t>(std::min<std::uint64_t>(wake - now, 86400000)));
            }
            if (read_now) {
                std::span<char> text;
                const LineReader::Got got = reader.next(text);
                if (got == LineReader::Got::line) {
                    ++told.input_line;
                    frame.set_line(line, text, told);
                    if (++line == lines) {
                        line = 0;
                        if (!frame_seen) {
                            frame_seen = true;
                            next_refresh = options.refresh_ms > 0 ? system.milliseconds_now() + options.refresh_ms : never;
                        }
                        feed.frame_complete();
                    }
                    continue;
                }
                if (got == LineReader::Got::failed) {
                    input_error(output);
                    unreadable = true;
                    break;
                }
                reading = false;
                if (line > 0) {
                    // The last frame, whole or not.
                    line = 0;
                    frame_seen = true;
                    feed.frame_complete();
                }
                frame.input_ended();
                continue;
            }
        } else if (wake > now) {
            const auto wait = static_cast<std::uint32_t>(std::min<std::uint64_t>(wake - now, 86400000));
            if (system.sleep_ms != nullptr) {
                system.sleep_ms(wait);
            } else {
                panel::wait_ms(wait);
            }
        }
        const std::uint64_t then = system.milliseconds_now();
        bool changed = false;
        if (scrolling && then >= next_step) {
            next_step = then + options.scroll_ms;
            changed = frame.step();
        }
        if (line == 0 && options.refresh_ms > 0 && then >= next_refresh) {
            next_refresh = then + options.refresh_ms;
            display.rewrite_all();
            changed = true;
        }
        if (changed) {
            feed.frame_complete();
        } else if (feed.retry_due_in(retry) && retry == 0) {
            feed.attempt();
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
