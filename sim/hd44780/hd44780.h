// An HD44780 character LCD controller, shaped like the chip: display data RAM, character
// generator RAM, the address counter and the mode flags, driven through the instruction
// register and the data register. No I/O: the board model feeds it, views read it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace sim {

class Hd44780 {
public:
    static constexpr int ddram_size = 80;
    static constexpr int cgram_size = 64;
    // The glass this model is wired to unless told otherwise: 16 columns, 2 lines.
    static constexpr int visible_columns = 16;
    static constexpr int visible_lines = 2;
    static constexpr int max_visible_columns = 40;
    static constexpr int max_visible_lines = 4;
    static constexpr std::uint8_t line_1_base = 0x40;  // two-line mode: line 2 at 0x40 to 0x67

    Hd44780() { reset(); }

    // The glass: columns x lines of one controller (8 to 40 columns, 2 or 4 lines, at most
    // 80 cells). Lines 2 and 3 show the DDRAM that follows lines 0 and 1. Kept by reset().
    // False, and nothing changed, for a size the controller cannot drive.
    bool set_glass(int columns, int lines);
    int columns() const { return columns_; }
    int lines() const { return lines_; }

    // Power-on state, as the chip's internal reset leaves it.
    void reset();

    void write_instruction(std::uint8_t instruction);  // RS 0, R/W 0
    void write_data(std::uint8_t value);               // RS 1, R/W 0
    std::uint8_t read_busy_and_address() const;        // RS 0, R/W 1 (never busy here)
    std::uint8_t read_data();                          // RS 1, R/W 1

    // One strobe on the pins, as a board drives them: DB7 to DB0 in eight-bit mode; in
    // four-bit mode only DB7 to DB4 count and a byte takes two strobes, high nibble first.
    void bus_write(bool register_select, std::uint8_t data_bus);
    std::uint8_t bus_read(bool register_select);

    // What the chip holds.
    const std::array<std::uint8_t, ddram_size>& ddram() const { return ddram_; }
    const std::array<std::uint8_t, cgram_size>& cgram() const { return cgram_; }
    std::uint8_t address_counter() const { return address_counter_; }
    bool addressing_cgram() const { return addressing_cgram_; }
    int display_shift() const { return display_shift_; }  // columns shifted left: 0 to 39, one-line mode 0 to 79
    bool increment() const { return increment_; }
    bool shift_on_write() const { return shift_on_write_; }
    bool display_on() const { return display_on_; }
    bool cursor_on() const { return cursor_on_; }
    bool blink_on() const { return blink_on_; }
    bool eight_bit() const { return eight_bit_; }
    bool two_lines() const { return two_lines_; }
    bool tall_font() const { return tall_font_; }

    // The character code shown at a visible position of the glass, following the display
    // shift; a blank (0x20) while the display is off.
    std::uint8_t visible_code(int line, int column) const;
    // The visible characters of a line as UTF-8, through the character ROM.
    std::string line_text(int line) const;
    // The visible position of the cursor, if the address counter points at a visible cell.
    bool cursor_position(int& line, int& column) const;

private:
    int shift_range() const;
    // Where an address lives in ddram_: 0x00-0x27 then 0x40-0x67 in two-line mode, 0x00-0x4F
    // in one-line mode; none for an address with no cell behind it.
    std::optional<std::size_t> ddram_index(std::uint8_t address) const;
    void step_address_counter(bool up);
    void shift_display(bool left);

    int columns_ = visible_columns;
    int lines_ = visible_lines;
    std::array<std::uint8_t, ddram_size> ddram_{};
    std::array<std::uint8_t, cgram_size> cgram_{};
    std::uint8_t address_counter_ = 0;
    bool addressing_cgram_ = false;
    int display_shift_ = 0;
    bool increment_ = true;
    bool shift_on_write_ = false;
    bool display_on_ = false;
    bool cursor_on_ = false;
    bool blink_on_ = false;
    bool eight_bit_ = true;
    bool two_lines_ = false;
    bool tall_font_ = false;
    std::optional<std::uint8_t> pending_high_nibble_;
    std::optional<std::uint8_t> pending_read_low_nibble_;
};

}  // namespace sim
