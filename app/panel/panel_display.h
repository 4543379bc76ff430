// The panel as a display that stays on: the frame a caller wants and the frame the panel
// shows, and a flush that sends only the difference through the driver. Long-running
// users (morvel-lcd's feed, the LCDd module) all go through it; the window keeps its own
// sequences. No heap, no exceptions: it lives in morvel-lcd.exe, which has no C++ runtime.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "hd44780_instructions.h"
#include "panel_bus.h"
#include "panel_geometry.h"

namespace morvel::panel {

// What the display needs of the board beyond the driver's writes, which leave through its
// bus so that a failed one is seen.
class BoardLink {
public:
    // After a failed write: find the board again (uio_find) and point the bus at its row.
    // False while it is away; the flush then reports that it did not reach the board.
    virtual bool reconnect(PanelBus& bus) = 0;

protected:
    ~BoardLink() = default;
};

inline constexpr int custom_slots = 8;
// The least time between a failed flush and the next try.
inline constexpr std::uint64_t retry_interval_ms = 1000;
inline constexpr int glyph_rows = 8;
using GlyphRows = std::array<std::uint8_t, glyph_rows>;  // bit 4 the leftmost dot

enum class Cursor { off, underline, block };

// The icons a status screen asks for; drawn from the ROM where it has them, else from a
// custom character.
enum class Icon {
    block_filled,
    heart_open,
    heart_filled,
    arrow_up,
    arrow_down,
    arrow_left,
    arrow_right,
    checkbox_off,
    checkbox_on,
    checkbox_gray,
    ellipsis,
};

// How the panel is found when the display takes it over.
enum class PanelState {
    unknown,  // powered but in any state: the first flush starts it (the driver's init)
    started,  // started by the caller, contents unknown: the first flush writes every cell
};

class Display {
public:
    // A geometry is_supported() refuses is taken as the default 16x2: check it first. The
    // display owns the bus: its row is selected before every flush.
    Display(Geometry geometry, BoardLink& link, PanelBus bus, PanelState state = PanelState::unknown);

    Geometry geometry() const { return geometry_; }
    // The panel's bus, for the program's own sequences on the same panel (and its waits).
    PanelBus& bus() { return bus_; }
    const PanelBus& bus() const { return bus_; }

    // The wanted frame. Positions are 0-based; text is panel codes, clipped to the frame.
    void clear();
    void write(int column, int line, std::string_view codes);
    void put(int column, int line, std::uint8_t code);
    std::uint8_t wanted(int column, int line) const;

    // A custom character, shown wherever the frame holds code `slot` (0 to 7, or 8 to 15,
    // which show the same slots). The slot is the caller's from then on: bars and icons
    // never take it. Its rows reach the panel at a flush, and only while a cell shows it.
    void define_character(int slot, const GlyphRows& rows);
    // The rows wanted for a slot (the caller's, or a bar's or icon's); all zero for one
    // never defined.
    const GlyphRows& character(int slot) const { return glyphs_wanted_[static_cast<unsigned>(slot) % custom_slots]; }

    // Bars, `promille` thousandths of `length` cells, rounded to the nearest step:
    // rightwards from (column, line) in fifths of a cell, or upwards from it in eighths.
    // As the daemons' bar widgets do, only the lit cells are written (full blocks from the
    // ROM, one partial cell from a custom character); the rest of the length is left as it
    // is, so a frame that is not cleared first keeps what it held there. Cells outside the
    // frame are left out.
    void hbar(int column, int line, int length, int promille);
    void vbar(int column, int line, int length, int promille);
    // An icon from the ROM where it has one (full block, left and right arrows), else from
    // a custom character. False when the icon needs a custom character and all eight slots
    // are taken in this frame (by the caller, or by other bars and icons still shown); the
    // cell then keeps what it held. A bar's partial cell has the same fallback: a full
    // block when it is at least half full, else a blank.
    bool icon(int column, int line, Icon icon);
    // A cell drawn from a custom character of the layer's (as bars and icons are), sharing
    // a slot that already holds the rows. False when all eight slots are taken in this
    // frame; the cell then keeps what it held.
    bool draw_glyph(int column, int line, const GlyphRows& rows);

    // The cursor shown at a cell after each flush; a position outside the frame hides it.
    // Underline is the controller's cursor, block its blinking block.
    void set_cursor(Cursor cursor, int column, int line);

    // Sends what differs between the wanted frame and the panel, in the fewest reports
    // the panel's state allows. True when every write reached the board. A failed write
    // ends the flush (or the panel start) there, and forgets what the panel shows: the
    // next flush finds the board again, starts the panel and writes the custom characters
    // and the whole frame. That next try comes at most once a retry interval: a flush
    // sooner after a failed write sends nothing and is false. How often a board that is
    // away is looked for is the link's to decide.
    bool flush();
    // A failed write was less than a retry interval ago (the panel clock's, panel_wait.h).
    bool waiting_to_retry() const { return retry_in_ms() > 0; }
    // How long until a flush may try the board again: 0 when it may now.
    std::uint64_t retry_in_ms() const;
    // The reports the latest flush planned for the frame (its start not counted).
    int planned_reports() const { return planned_reports_; }

    // The board was found gone outside a flush (a caller's own check): the next flush
    // finds it again, starts the panel and writes everything, as after a failed one.
    void forget_panel();

    // Self-healing: the next flush starts the panel again and writes every cell, the custom
    // characters the frame shows and the cursor, as if nothing were known of the panel. A
    // panel that took in garbage (a glitch on the cable) or lost its modes (a controller
    // reset by a brown-out the board did not notice: one line, display off) shows the frame
    // again after it. The board is not looked for again.
    void rewrite_all();

private:
    enum class Owner : std::uint8_t { none, caller, layer };
    enum class Counter : std::uint8_t { unknown, ddram, cgram };

    void send_plan();
    // Notes a failed write and forgets the panel; false.
    bool failed_flush();
    bool slot_in_use(int slot) const;
    // A slot showing `rows` for a bar or icon: one that already holds them, else a free one;
    // -1 when all eight are taken in this frame.
    int layer_slot(const GlyphRows& rows);
    void bar(int column, int line, int length, int promille, int cell_steps, bool vertical);
    void bar_cell(int column, int line, int lit, int steps, bool vertical);
    Cursor effective_cursor() const;

    Geometry geometry_;
    BoardLink& link_;
    PanelBus bus_;
    bool reconnect_needed_ = false;
    bool failed_ = false;
    std::uint64_t failed_at_ms_ = 0;
    bool start_needed_ = false;
    bool shown_known_ = false;
    std::array<std::uint8_t, max_cells> wanted_{};
    std::array<std::uint8_t, max_cells> shown_{};
    std::array<std::int8_t, hd44780::ddram_positions> cell_at_position_{};  // DDRAM position to cell, -1 for none
    std::array<GlyphRows, custom_slots> glyphs_wanted_{};
    std::array<GlyphRows, custom_slots> glyphs_shown_{};
    std::array<Owner, custom_slots> glyph_owner_{};
    std::array<bool, custom_slots> glyph_shown_known_{};
    std::array<std::uint32_t, custom_slots> slot_used_{};  // when bars or icons last took each slot
    std::uint32_t use_clock_ = 0;
    Cursor cursor_ = Cursor::off;
    int cursor_column_ = 0;
    int cursor_line_ = 0;
    Cursor cursor_shown_ = Cursor::off;
    bool cursor_shown_known_ = false;
    Counter counter_ = Counter::unknown;
    int counter_position_ = 0;
    int planned_reports_ = 0;

    int index(int column, int line) const { return line * geometry_.columns + column; }
};

}  // namespace morvel::panel
