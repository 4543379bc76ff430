#include "panel_display.h"

#include <algorithm>

#include "flush_plan.h"
#include "panel_driver.h"
#include "panel_glyphs.h"
#include "panel_script.h"
#include "panel_wait.h"

namespace morvel::panel {
namespace {

constexpr std::uint8_t blank = 0x20;
constexpr int user_codes = 16;  // 0x00-0x0F show the eight slots twice
constexpr int promille_whole = 1000;

std::uint8_t glyph_bits(std::uint8_t row) {
    return static_cast<std::uint8_t>(row & 0x1F);
}

}  // namespace

Display::Display(Geometry geometry, BoardLink& link, PanelBus bus, PanelState state)
    : geometry_(is_supported(geometry) ? geometry : default_geometry),
      link_(link),
      bus_(bus),
      start_needed_(state == PanelState::unknown) {
    wanted_.fill(blank);
    cell_at_position_.fill(-1);
    for (int line = 0; line < geometry_.lines; ++line) {
        for (int column = 0; column < geometry_.columns; ++column) {
            const int position = flush::ddram_position(cell_address(geometry_, column, line));
            cell_at_position_[static_cast<std::size_t>(position)] = static_cast<std::int8_t>(index(column, line));
        }
    }
}

void Display::clear() {
    wanted_.fill(blank);
}

void Display::put(int column, int line, std::uint8_t code) {
    if (column < 0 || column >= geometry_.columns || line < 0 || line >= geometry_.lines) {
        return;
    }
    wanted_[static_cast<std::size_t>(index(column, line))] = code;
}

void Display::write(int column, int line, std::string_view codes) {
    // A column may be any int a caller sends: counted in 64 bits, and no further than the frame.
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const std::int64_t at = std::int64_t{column} + static_cast<std::int64_t>(i);
        if (at >= geometry_.columns) {
            break;
        }
        put(static_cast<int>(std::max<std::int64_t>(at, -1)), line, static_cast<std::uint8_t>(codes[i]));
    }
}

std::uint8_t Display::wanted(int column, int line) const {
    if (column < 0 || column >= geometry_.columns || line < 0 || line >= geometry_.lines) {
        return blank;
    }
    return wanted_[static_cast<std::size_t>(index(column, line))];
}

void Display::define_character(int slot, const GlyphRows& rows) {
    if (slot < 0 || slot >= user_codes) {
        return;
    }
    slot %= custom_slots;
    for (int row = 0; row < glyph_rows; ++row) {
        glyphs_wanted_[slot][row] = glyph_bits(rows[row]);
    }
    glyph_owner_[slot] = Owner::caller;
}

bool Display::slot_in_use(int slot) const {
    for (int cell = 0; cell < geometry_.cells(); ++cell) {
        const std::uint8_t code = wanted_[static_cast<std::size_t>(cell)];
        if (code < user_codes && code % custom_slots == slot) {
            return true;
        }
    }
    return false;
}

int Display::layer_slot(const GlyphRows& rows) {
    int chosen = -1;
    int chosen_rank = -1;
    for (int slot = 0; slot < custom_slots; ++slot) {
        if (glyph_owner_[slot] == Owner::caller) {
            continue;
        }
        if (slot_in_use(slot)) {
            if (glyph_owner_[slot] == Owner::layer && glyphs_wanted_[slot] == rows) {
                chosen = slot;  // already drawn in this frame: share it
                break;
            }
            continue;
        }
        // A free slot: best one the panel already shows with these rows, so nothing is
        // written; then one wanted with them; then one never used; else the one used
        // longest ago, whose glyph is the least likely to come back.
        const bool shows = glyph_shown_known_[slot] && glyphs_shown_[slot] == rows;
        const bool wants = glyph_owner_[slot] == Owner::layer && glyphs_wanted_[slot] == rows;
        const int rank = shows ? 3 : wants ? 2 : glyph_owner_[slot] == Owner::none ? 1 : 0;
        if (rank > chosen_rank || (rank == chosen_rank && rank == 0 && slot_used_[slot] < slot_used_[chosen])) {
            chosen_rank = rank;
            chosen = slot;
        }
    }
    if (chosen >= 0) {
        glyph_owner_[chosen] = Owner::layer;
        glyphs_wanted_[chosen] = rows;
        slot_used_[chosen] = ++use_clock_;
    }
    return chosen;
}

void Display::bar_cell(int column, int line, int lit, int steps, bool vertical) {
    if (column < 0 || column >= geometry_.columns || line < 0 || line >= geometry_.lines) {
        return;
    }
    std::uint8_t code = blank;
    if (lit >= steps) {
        code = glyphs::rom_full_block;
    } else if (lit > 0) {
        put(column, line, blank);  // the cell's own old glyph does not hold on to its slot
        const int slot = layer_slot(vertical ? glyphs::vbar_cell(lit) : glyphs::hbar_cell(lit));
        code = slot >= 0 ? static_cast<std::uint8_t>(slot) : 2 * lit >= steps ? glyphs::rom_full_block : blank;
    }
    put(column, line, code);
}

// A bar of `length` cells, `cell_steps` steps to a cell: rightwards, or upwards. The
// length and the place are any int a caller (an LCDd client) sends: the steps are counted
// in 64 bits, and only the cells on the frame are walked.
void Display::bar(int column, int line, int length, int promille, int cell_steps, bool vertical) {
    if (length <= 0) {
        return;
    }
    const std::int64_t steps = std::int64_t{length} * cell_steps;
    const std::int64_t lit = (std::clamp(promille, 0, promille_whole) * steps + promille_whole / 2) / promille_whole;
    // Cell n stands at column + n, or at line - n.
    const std::int64_t first = vertical ? std::max<std::int64_t>(0, std::int64_t{line} - (geometry_.lines - 1))
                                        : std::max<std::int64_t>(0, -std::int64_t{column});
    const std::int64_t last = vertical ? std::int64_t{line} : std::int64_t{geometry_.columns} - 1 - column;
    for (std::int64_t cell = first; cell <= last && cell * cell_steps < lit; ++cell) {
        bar_cell(vertical ? column : static_cast<int>(column + cell), vertical ? static_cast<int>(line - cell) : line,
                 static_cast<int>(std::min<std::int64_t>(lit - cell * cell_steps, cell_steps)), cell_steps, vertical);
    }
}

void Display::hbar(int column, int line, int length, int promille) {
    bar(column, line, length, promille, glyphs::hbar_steps, false);
}

void Display::vbar(int column, int line, int length, int promille) {
    bar(column, line, length, promille, glyphs::vbar_steps, true);
}

bool Display::icon(int column, int line, Icon icon) {
    if (column < 0 || column >= geometry_.columns || line < 0 || line >= geometry_.lines) {
        return false;
    }
    GlyphRows rows{};
    const std::uint8_t rom = glyphs::icon_glyph(icon, rows);
    if (rom != 0) {
        put(column, line, rom);
        return true;
    }
    return draw_glyph(column, line, rows);
}

bool Display::draw_glyph(int column, int line, const GlyphRows& rows) {
    if (column < 0 || column >= geometry_.columns || line < 0 || line >= geometry_.lines) {
        return false;
    }
    // The cell's own old glyph does not hold on to its slot.
    const std::uint8_t before = wanted(column, line);
    put(column, line, blank);
    const int slot = layer_slot(rows);
    if (slot < 0) {
        put(column, line, before);
        return false;
    }
    put(column, line, static_cast<std::uint8_t>(slot));
    return true;
}

void Display::set_cursor(Cursor cursor, int column, int line) {
    cursor_ = cursor;
    cursor_column_ = column;
    cursor_line_ = line;
}

Cursor Display::effective_cursor() const {
    if (cursor_column_ < 0 || cursor_column_ >= geometry_.columns || cursor_line_ < 0 ||
        cursor_line_ >= geometry_.lines) {
        return Cursor::off;
    }
    return cursor_;
}

void Display::forget_panel() {
    reconnect_needed_ = true;
    start_needed_ = true;
    rewrite_all();
}

std::uint64_t Display::retry_in_ms() const {
    const std::uint64_t since = clock_ms() - failed_at_ms_;
    return failed_ && since < retry_interval_ms ? retry_interval_ms - since : 0;
}

bool Display::failed_flush() {
    forget_panel();
    failed_ = true;
    failed_at_ms_ = clock_ms();
    return false;
}

void Display::rewrite_all() {
    start_needed_ = true;
    shown_known_ = false;
    glyph_shown_known_.fill(false);
    cursor_shown_known_ = false;
    counter_ = Counter::unknown;
}

bool Display::flush() {
    planned_reports_ = 0;
    if (waiting_to_retry()) {
        return false;
    }
    failed_ = false;
    bus_.forget_failure();
    if (reconnect_needed_) {
        if (!link_.reconnect(bus_)) {
            return false;  // how often to look for a board that is away is the link's
        }
        reconnect_needed_ = false;
    }
    bus_.select_row();
    if (start_needed_) {
        // The driver's init clears the panel, leaves the counter at 0x00 and the cursor
        // off; CGRAM keeps whatever it held. A board back from an unplug has its port
        // latches cleared: the start writes the control image whatever the bus last sent.
        bus_.control_image = no_control_image;
        panel_script::start(bus_);
        if (bus_.failed()) {
            return failed_flush();
        }
        start_needed_ = false;
        shown_.fill(blank);
        shown_known_ = true;
        glyph_shown_known_.fill(false);
        cursor_shown_ = Cursor::off;
        cursor_shown_known_ = true;
        counter_ = Counter::ddram;
        counter_position_ = 0;
    }
    send_plan();
    if (bus_.failed()) {
        return failed_flush();
    }
    return true;
}

void Display::send_plan() {
    using flush::Need;
    flush::Problem problem;
    problem.ddram.size = flush::ddram_positions;
    problem.ddram_cleared.size = flush::ddram_positions;
    for (int position = 0; position < flush::ddram_positions; ++position) {
        const int cell = cell_at_position_[static_cast<std::size_t>(position)];
        // Cells nobody sees may be written on the way.
        Need need = Need::passable;
        Need need_cleared = Need::passable;
        if (cell >= 0) {
            const std::uint8_t code = wanted_[static_cast<std::size_t>(cell)];
            if (!shown_known_ || shown_[static_cast<std::size_t>(cell)] != code) {
                need = Need::required;
            }
            if (code != blank) {
                need_cleared = Need::required;
            }
        }
        problem.ddram.need[static_cast<std::size_t>(position)] = need;
        problem.ddram_cleared.need[static_cast<std::size_t>(position)] = need_cleared;
    }
    // A clear only where the bus lets the controller finish it before the next report.
    problem.clear_allowed = bus_.settles_after_clear();
    problem.delay_mult = bus_.delay_mult();
    std::array<bool, custom_slots> shown_slot{};
    for (int slot = 0; slot < custom_slots; ++slot) {
        shown_slot[slot] = glyph_owner_[slot] != Owner::none && slot_in_use(slot);
    }
    problem.cgram.size = flush::cgram_positions;
    for (int position = 0; position < flush::cgram_positions; ++position) {
        const int slot = position / glyph_rows;
        const int row = position % glyph_rows;
        Need need = Need::blocked;
        if (glyph_owner_[slot] != Owner::none) {
            need = shown_slot[slot] && (!glyph_shown_known_[slot] || glyphs_shown_[slot][row] != glyphs_wanted_[slot][row])
                       ? Need::required
                       : Need::passable;
        } else if (glyph_shown_known_[slot]) {
            need = Need::passable;
        }
        problem.cgram.need[static_cast<std::size_t>(position)] = need;
    }
    if (counter_ != Counter::unknown) {
        problem.counter_space = counter_ == Counter::ddram ? flush::Space::ddram : flush::Space::cgram;
        problem.counter = counter_position_;
    }
    problem.last_register = bus_.control_image == lcd_control_image(bus_, 0)   ? flush::Register::instruction
                            : bus_.control_image == lcd_control_image(bus_, 1) ? flush::Register::data
                                                                               : flush::Register::unknown;
    const Cursor cursor = effective_cursor();
    if (cursor != Cursor::off) {
        problem.final_position = flush::ddram_position(cell_address(geometry_, cursor_column_, cursor_line_));
    }
    problem.display_control = !cursor_shown_known_ || cursor_shown_ != cursor;

    const flush::Plan plan = flush::plan_flush(problem);
    // The clear's wait is weighed as reports but is none.
    planned_reports_ = plan.cost - (plan.clear ? flush::clear_wait_reports(problem.delay_mult) : 0);
    auto send_clear = [&] {
        // Every cell blank and the counter at 0x00; CGRAM, the entry mode (the clear sets
        // increment, which the start chose) and the display control stay.
        lcd_clear(bus_);
        shown_.fill(blank);
        counter_ = Counter::ddram;
        counter_position_ = 0;
    };
    auto send_display_control = [&] {
        // The underline is the controller's cursor; the block is its blinking cell.
        lcd_display_control(bus_, 1, cursor == Cursor::underline ? 1 : 0, cursor == Cursor::block ? 1 : 0);
        cursor_shown_ = cursor;
        cursor_shown_known_ = true;
    };
    for (int i = 0; i < plan.run_count; ++i) {
        if (plan.clear && plan.clear_at == i) {
            send_clear();
        }
        if (plan.display_control && plan.display_control_at == i) {
            send_display_control();
        }
        const flush::Run& run = plan.runs[static_cast<std::size_t>(i)];
        const bool ddram = run.space == flush::Space::ddram;
        const int size = ddram ? flush::ddram_positions : flush::cgram_positions;
        if (run.addressed) {
            lcd_write_instruction(bus_, ddram ? static_cast<std::int16_t>(hd44780::set_ddram_address | flush::ddram_address(run.start))
                                              : static_cast<std::int16_t>(hd44780::set_cgram_address | run.start));
        }
        for (int step = 0; step < run.length; ++step) {
            const int position = (run.start + step) % size;
            if (ddram) {
                const int cell = cell_at_position_[static_cast<std::size_t>(position)];
                const std::uint8_t code = cell >= 0 ? wanted_[static_cast<std::size_t>(cell)] : blank;
                lcd_write_data(bus_, code);
                if (cell >= 0) {
                    shown_[static_cast<std::size_t>(cell)] = code;
                }
            } else {
                const int slot = position / glyph_rows;
                const int row = position % glyph_rows;
                if (glyph_owner_[slot] != Owner::none) {
                    glyphs_shown_[slot][row] = glyphs_wanted_[slot][row];
                }
                lcd_write_data(bus_, glyphs_shown_[slot][row]);
            }
        }
        counter_ = ddram ? Counter::ddram : Counter::cgram;
        counter_position_ = (run.start + run.length) % size;
    }
    if (plan.clear && plan.clear_at == plan.run_count) {
        send_clear();
    }
    if (plan.display_control && plan.display_control_at == plan.run_count) {
        send_display_control();
    }
    if (plan.set_final) {
        lcd_write_instruction(bus_, static_cast<std::int16_t>(hd44780::set_ddram_address | flush::ddram_address(problem.final_position)));
        counter_ = Counter::ddram;
        counter_position_ = problem.final_position;
    }
    // Every cell and every slot a cell shows now holds what was wanted.
    shown_known_ = true;
    for (int slot = 0; slot < custom_slots; ++slot) {
        if (shown_slot[slot]) {
            glyph_shown_known_[slot] = true;
        }
    }
}

}  // namespace morvel::panel
