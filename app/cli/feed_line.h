// One panel line of a feed: the panel codes of an input line and the bars it asks for as
// fields, and, for a line wider than the panel, where its scroll stands.
//
// A field is {bar:PERCENT} or {bar:PERCENT,WIDTH}: a bar lit PERCENT (0 to 100, a fraction
// such as 42.5 allowed, more than 100 drawn full) of WIDTH cells, or without WIDTH of the
// cells the line's other text leaves free (shared by the bars without a width). {{ is one {;
// a { that starts no field is shown as it is.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "panel_display.h"
#include "panel_text.h"

namespace morvel::lcd_tool {

class FeedLine {
public:
    static constexpr std::size_t most_cells = 520;
    static constexpr std::size_t most_bars = 8;

    // The line from its UTF-8 bytes, which it may overwrite; `columns` sizes the bars that
    // take the free cells. Characters the panel lacks become stand_in and go to the sink.
    void set(std::span<char> utf8, int columns, char stand_in, panel_text::ProblemSink& sink);

    // Cells the line takes, bars included.
    int width() const { return static_cast<int>(cell_count_); }
    // The panel line from the line's cell `offset` on: the cells past its end blank.
    void draw(panel::Display& display, int line, int offset) const;

private:
    struct Bar {
        int column;  // among the line's cells
        int width;   // 0 until sized: the free cells
        int promille;
    };

    void add_codes(std::string_view codes);
    void add_bar(int promille, int width);

    std::array<char, most_cells> cells_{};
    std::size_t cell_count_ = 0;
    std::array<Bar, most_bars> bars_{};
    std::size_t bar_count_ = 0;
};

// Where a line wider than the panel stands: it waits `pause_steps` at its start, moves one
// cell a step until its end shows, waits there as long, and starts again.
class LineScroll {
public:
    static constexpr int pause_steps = 5;

    int offset() const { return offset_; }
    // Passes made back to the start.
    std::uint32_t passes() const { return passes_; }
    // The line is now `overflow` cells wider than the panel (0 or less: it does not scroll).
    void fit(int overflow);
    // One step; true when the line moved.
    bool step(int overflow);

private:
    int offset_ = 0;
    int hold_ = pause_steps;
    std::uint32_t passes_ = 0;
};

}  // namespace morvel::lcd_tool
