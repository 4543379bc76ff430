/*
 * Turns one input line into panel cells and bars, and moves the window through which a line wider
 * than the panel is seen. FeedLine::set reads the bytes in one pass, gathering text and reserving
 * blank cells for bars, then sizes the bars that gave no width and lays the cells out again around
 * them. draw copies cells from an offset to the panel and puts the bars on top, so it relies on
 * the columns and widths set worked out. LineScroll knows nothing of the line: its caller passes
 * the overflow in and draws again when step returns true.
 */
#include "feed_line.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "number_text.h"

namespace morvel::lcd_tool {
namespace {

constexpr std::string_view bar_field = "{bar:";
// Compared with the index of the closing brace, so a field may take 25 bytes with both braces.
constexpr std::size_t longest_field = 24;
constexpr int promille_whole = 1000;
constexpr std::uint32_t max_bar_width = 40;  // the widest panel

// Digits, a point and at most one more digit that counts: PERCENT in thousandths.
std::optional<int> promille_of(std::string_view text) {
    const std::size_t point = std::min(text.find('.'), text.size());
    const std::optional<std::uint32_t> whole = number_text::number_of(std::string_view(text.data(), point), UINT32_MAX);
    const std::string_view fraction = point == text.size() ? std::string_view{}
                                                           : std::string_view(text.data() + point + 1, text.size() - point - 1);
    if (!whole || fraction.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    // The first digit alone counts: 42.57 gives 42 * 10 + 5 = 425. The later ones had to be digits
    // all the same.
    const int tenth = fraction.empty() ? 0 : fraction[0] - '0';
    return std::min(static_cast<int>(*whole) * 10 + tenth, promille_whole);
}

// One or two digits: a width of 1 to 40 cells.
std::optional<int> width_of(std::string_view text) {
    const std::optional<std::uint32_t> width = text.size() <= 2 ? number_text::number_of(text, max_bar_width) : std::nullopt;
    // A typed 0 is refused because Field keeps 0 for a bar that gave no width.
    return width && *width >= 1 ? std::optional(static_cast<int>(*width)) : std::nullopt;
}

struct Field {
    std::size_t length;  // bytes, braces included
    int promille;
    int width;  // 0: the free cells
};

// The bar field at the start of text, if it is one.
std::optional<Field> bar_at(std::string_view text) {
    if (!text.starts_with(bar_field)) {
        return std::nullopt;
    }
    const std::size_t close = text.find('}');
    if (close == std::string_view::npos || close > longest_field) {
        return std::nullopt;
    }
    std::string_view inside(text.data() + bar_field.size(), close - bar_field.size());
    const std::size_t comma = inside.find(',');
    int width = 0;
    if (comma != std::string_view::npos) {
        const std::optional<int> given = width_of(std::string_view(inside.data() + comma + 1, inside.size() - comma - 1));
        if (!given) {
            return std::nullopt;
        }
        width = *given;
        inside = std::string_view(inside.data(), comma);
    }
    const std::optional<int> promille = promille_of(inside);
    if (!promille) {
        return std::nullopt;
    }
    // {bar:42.5,10} has its closing brace at index 12, which gives length 13, promille 425 and
    // width 10.
    return Field{close + 1, *promille, width};
}

}  // namespace

void FeedLine::add_codes(std::string_view codes) {
    const std::size_t room = cells_.size() - cell_count_;
    const std::size_t taken = std::min(room, codes.size());
    std::copy_n(codes.data(), taken, cells_.data() + cell_count_);
    cell_count_ += taken;
}

void FeedLine::add_bar(int promille, int width) {
    // A ninth bar takes no cells, though set still skips its field.
    if (bar_count_ == bars_.size()) {
        return;
    }
    bars_[bar_count_++] = {static_cast<int>(cell_count_), width, promille};
    const std::size_t taken = std::min(cells_.size() - cell_count_, static_cast<std::size_t>(width));
    std::fill_n(cells_.data() + cell_count_, taken, ' ');
    cell_count_ += taken;
}

void FeedLine::set(std::span<char> utf8, int columns, char stand_in, panel_text::ProblemSink& sink) {
    cell_count_ = 0;
    bar_count_ = 0;
    // The text between fields is gathered at the front of the line's own bytes (an escaped
    // brace takes two bytes and leaves one), converted where it lies, then copied.
    std::size_t text_start = 0;
    std::size_t text_end = 0;
    auto flush_text = [&] {
        if (text_end > text_start) {
            add_codes(panel_text::to_panel_codes_or(utf8.subspan(text_start, text_end - text_start), stand_in, sink));
        }
        text_start = text_end;
    };
    std::size_t i = 0;
    while (i < utf8.size()) {
        const std::string_view rest(utf8.data() + i, utf8.size() - i);
        if (rest.starts_with("{{")) {
            // text_end never passes i, so this overwrites no byte still to be read.
            utf8[text_end++] = '{';
            i += 2;
            continue;
        }
        if (const std::optional<Field> field = bar_at(rest)) {
            // The text before the bar must be in the cells first, since add_bar takes the current
            // cell count as the bar's column.
            flush_text();
            add_bar(field->promille, field->width);
            i += field->length;
            text_start = text_end = i;
            continue;
        }
        utf8[text_end++] = utf8[i++];
    }
    flush_text();

    // Bars without a width share what the rest of the line leaves of the panel's width.
    const int fixed = static_cast<int>(cell_count_);
    int sharing = 0;
    for (std::size_t b = 0; b < bar_count_; ++b) {
        sharing += bars_[b].width == 0;
    }
    if (sharing == 0) {
        return;
    }
    // With 16 columns, A{bar:10}B{bar:90} has 2 fixed cells, so each bar gets 14 / 2 = 7. A
    // remainder stays blank, and a line already full gives 0.
    const int share = std::max(0, columns - fixed) / sharing;
    // The bars that share take no cells yet: make room for each where it stands.
    std::array<char, most_cells> laid{};
    std::size_t count = 0;
    std::size_t from = 0;
    auto copy_to = [&](std::size_t end) {
        while (from < end && count < laid.size()) {
            laid[count++] = cells_[from++];
        }
    };
    for (std::size_t b = 0; b < bar_count_; ++b) {
        Bar& bar = bars_[b];
        // bar.column still counts in the old cells here and in the new ones after the next
        // statement. In the example above the second bar moves from 2 to 9.
        copy_to(static_cast<std::size_t>(bar.column));
        bar.column = static_cast<int>(count);
        if (bar.width == 0) {
            for (int c = 0; c < share && count < laid.size(); ++c) {
                laid[count++] = ' ';
            }
            bar.width = share;
        }
    }
    copy_to(cell_count_);
    cells_ = laid;
    cell_count_ = count;
}

void FeedLine::draw(panel::Display& display, int line, int offset) const {
    const int columns = display.geometry().columns;
    for (int column = 0; column < columns; ++column) {
        const std::size_t cell = static_cast<std::size_t>(offset + column);
        display.put(column, line, cell < cell_count_ ? static_cast<std::uint8_t>(cells_[cell]) : ' ');
    }
    // Bars come after the cells, whose blanks would otherwise cover them. A bar partly scrolled
    // off starts left of the panel: column 4 at offset 6 is passed as -2.
    for (std::size_t b = 0; b < bar_count_; ++b) {
        if (bars_[b].width > 0) {
            display.hbar(bars_[b].column - offset, line, bars_[b].width, bars_[b].promille);
        }
    }
}

void LineScroll::fit(int overflow) {
    if (overflow <= 0) {
        offset_ = 0;
        hold_ = pause_steps;
    } else if (offset_ > overflow) {
        offset_ = overflow;
        hold_ = pause_steps;
    }
}

bool LineScroll::step(int overflow) {
    if (overflow <= 0) {
        fit(overflow);
        return false;
    }
    // With an overflow of 3 a pass takes 14 steps: 5 held, 3 moves, 5 held and the jump back,
    // which is what counts the pass.
    if (hold_ > 0) {
        --hold_;
        return false;
    }
    if (offset_ < overflow) {
        if (++offset_ == overflow) {
            hold_ = pause_steps;
        }
        return true;
    }
    offset_ = 0;
    hold_ = pause_steps;
    ++passes_;
    return true;
}

}  // namespace morvel::lcd_tool
