/*
 * Bytes reach the model whole through the register functions, or strobe by strobe through
 * bus_write and bus_read, which join and split nibbles in four-bit mode and then call those same
 * functions. Instructions set the mode flags, the display shift and the one address counter that
 * DDRAM and CGRAM share; data transfers use that counter and step it. visible_code and
 * cursor_position map between DDRAM and the glass in opposite directions, so a change to the shift
 * or the line layout must be made in both.
 */
#include "hd44780.h"

#include "character_rom.h"

namespace sim {
namespace {

// The instruction table: the highest set bit picks the instruction, the bits below it are
// its flags.
namespace instruction {
constexpr std::uint8_t clear_display = 0x01;
constexpr std::uint8_t return_home = 0x02;
constexpr std::uint8_t entry_mode_set = 0x04;
constexpr std::uint8_t entry_increment = 0x02;  // I/D
constexpr std::uint8_t entry_shift = 0x01;      // S
constexpr std::uint8_t display_control = 0x08;
constexpr std::uint8_t display_on = 0x04;  // D
constexpr std::uint8_t cursor_on = 0x02;   // C
constexpr std::uint8_t blink_on = 0x01;    // B
constexpr std::uint8_t cursor_or_display_shift = 0x10;
constexpr std::uint8_t shift_display = 0x08;  // S/C: 1 display, 0 cursor
constexpr std::uint8_t shift_right = 0x04;    // R/L
constexpr std::uint8_t function_set = 0x20;
constexpr std::uint8_t eight_bit_bus = 0x10;  // DL
constexpr std::uint8_t two_lines = 0x08;      // N
constexpr std::uint8_t tall_font = 0x04;      // F
constexpr std::uint8_t set_cgram_address = 0x40;
constexpr std::uint8_t cgram_address_mask = 0x3F;
constexpr std::uint8_t set_ddram_address = 0x80;
constexpr std::uint8_t ddram_address_mask = 0x7F;
}  // namespace instruction

constexpr std::uint8_t blank = 0x20;
constexpr int line_length = 40;                  // two-line mode, each line
constexpr std::uint8_t line_0_last = 0x27;
constexpr std::uint8_t line_1_last = 0x67;
constexpr std::uint8_t one_line_last = 0x4F;

}  // namespace

void Hd44780::reset() {
    ddram_.fill(blank);
    cgram_.fill(0);  // undefined on the chip; zero keeps runs repeatable
    address_counter_ = 0;
    addressing_cgram_ = false;
    display_shift_ = 0;
    increment_ = true;
    shift_on_write_ = false;
    display_on_ = false;
    cursor_on_ = false;
    blink_on_ = false;
    // Starting in eight-bit mode lets a four-bit host switch over with a single strobe: 0x20 runs
    // at once as a function set with DL clear, and only later strobes are paired.
    eight_bit_ = true;
    two_lines_ = false;
    tall_font_ = false;
    // A half-finished transfer is dropped, so the next four-bit strobe is a high nibble again.
    pending_high_nibble_.reset();
    pending_read_low_nibble_.reset();
}

int Hd44780::shift_range() const {
    return two_lines_ ? line_length : ddram_size;
}

// In two-line mode 0x40 maps to index 40 and 0x67 to 79, so the second line follows the first
// without a gap. Addresses 0x28 to 0x3F and 0x68 to 0x7F have no cell there, though the counter
// can be set to them.
std::optional<std::size_t> Hd44780::ddram_index(std::uint8_t address) const {
    if (two_lines_) {
        if (address <= line_0_last) {
            return address;
        }
        if (address >= line_1_base && address <= line_1_last) {
            return static_cast<std::size_t>(line_length + address - line_1_base);
        }
        return std::nullopt;
    }
    if (address <= one_line_last) {
        return address;
    }
    return std::nullopt;
}

void Hd44780::step_address_counter(bool up) {
    if (addressing_cgram_) {
        // Six bits wrap both ways: 0x3F steps up to 0x00, and 0x00 steps down to 0x3F.
        address_counter_ = static_cast<std::uint8_t>((address_counter_ + (up ? 1 : -1)) & instruction::cgram_address_mask);
        return;
    }
    // The counter skips the gap between the lines and wraps at the end of DDRAM.
    const std::uint8_t last = two_lines_ ? line_1_last : one_line_last;
    if (up) {
        if (two_lines_ && address_counter_ == line_0_last) {
            address_counter_ = line_1_base;
        } else if (address_counter_ == last) {
            address_counter_ = 0;
        } else {
            // The mask matters for a counter set beyond the last cell: 0x7F steps to 0x00 and bit
            // 7 stays clear.
            address_counter_ = static_cast<std::uint8_t>((address_counter_ + 1) & instruction::ddram_address_mask);
        }
    } else {
        if (two_lines_ && address_counter_ == line_1_base) {
            address_counter_ = line_0_last;
        } else if (address_counter_ == 0) {
            address_counter_ = last;
        } else {
            address_counter_ = static_cast<std::uint8_t>(address_counter_ - 1);
        }
    }
}

void Hd44780::shift_display(bool left) {
    const int range = shift_range();
    // A right shift adds range - 1 instead of subtracting 1, so the remainder never goes negative:
    // from 0 in two-line mode it gives 39.
    display_shift_ = (display_shift_ + (left ? 1 : range - 1)) % range;
}

void Hd44780::write_instruction(std::uint8_t value) {
    using namespace instruction;
    // The tests run from the highest bit down, since lower bits are only flags once a higher one
    // is set. 0x38 has bits 7 and 6 clear and bit 5 set, so it is a function set with DL and N on
    // and F off, not a cursor shift.
    if (value & set_ddram_address) {
        address_counter_ = value & ddram_address_mask;
        addressing_cgram_ = false;
    } else if (value & set_cgram_address) {
        address_counter_ = value & cgram_address_mask;
        addressing_cgram_ = true;
    } else if (value & function_set) {
        eight_bit_ = (value & eight_bit_bus) != 0;
        // The qualifier is needed where a flag shares its name with a member function, which would
        // otherwise hide the constant.
        two_lines_ = (value & instruction::two_lines) != 0;
        tall_font_ = (value & instruction::tall_font) != 0;
        // Going from one line to two shrinks the range from 80 to 40, so an old shift of 50
        // becomes 10 and stays a valid offset.
        display_shift_ %= shift_range();
    } else if (value & cursor_or_display_shift) {
        const bool right = (value & shift_right) != 0;
        if (value & instruction::shift_display) {
            shift_display(!right);
        } else {
            // This moves whichever address is active, so in CGRAM mode it steps the CGRAM address.
            step_address_counter(right);
        }
    } else if (value & display_control) {
        display_on_ = (value & instruction::display_on) != 0;
        cursor_on_ = (value & instruction::cursor_on) != 0;
        blink_on_ = (value & instruction::blink_on) != 0;
    } else if (value & entry_mode_set) {
        increment_ = (value & entry_increment) != 0;
        shift_on_write_ = (value & entry_shift) != 0;
    } else if (value & return_home) {
        address_counter_ = 0;
        addressing_cgram_ = false;
        display_shift_ = 0;
    } else if (value & clear_display) {
        ddram_.fill(blank);
        address_counter_ = 0;
        addressing_cgram_ = false;
        display_shift_ = 0;
        increment_ = true;  // S is left as it was
    }
}

void Hd44780::write_data(std::uint8_t value) {
    if (addressing_cgram_) {
        // All eight bits are kept; only the low five show.
        cgram_[address_counter_ & instruction::cgram_address_mask] = value;
        step_address_counter(increment_);
        return;
    }
    // A byte for an address without a cell is dropped, but the counter still steps and the display
    // may still shift.
    if (const auto index = ddram_index(address_counter_)) {
        ddram_[*index] = value;
    }
    step_address_counter(increment_);
    if (shift_on_write_) {
        // Incrementing shifts left and decrementing right, so the cursor keeps its place on the
        // glass while the text moves. CGRAM writes have returned before this.
        shift_display(increment_);
    }
}

std::uint8_t Hd44780::read_busy_and_address() const {
    return address_counter_;  // busy flag, bit 7, always clear
}

std::uint8_t Hd44780::read_data() {
    std::uint8_t value = blank;
    if (addressing_cgram_) {
        value = cgram_[address_counter_ & instruction::cgram_address_mask];
    } else if (const auto index = ddram_index(address_counter_)) {
        value = ddram_[*index];
    }
    step_address_counter(increment_);  // a read never shifts the display
    return value;
}

void Hd44780::bus_write(bool register_select, std::uint8_t data_bus) {
    std::uint8_t value = data_bus;
    // The mode is checked before the byte is run, so a function set that changes the bus width
    // takes effect from the next strobe.
    if (!eight_bit_) {
        // Four-bit interface: only DB7 to DB4 are read, high nibble first.
        const auto nibble = static_cast<std::uint8_t>(data_bus >> 4);
        if (!pending_high_nibble_) {
            pending_high_nibble_ = nibble;
            return;
        }
        // The byte 0x41 arrives as strobes 0x40 and 0x10, giving nibbles 4 and 1.
        value = static_cast<std::uint8_t>(*pending_high_nibble_ << 4 | nibble);
        pending_high_nibble_.reset();
    }
    // A completed write discards the unread half of an earlier read, so the next read starts with
    // a fresh high nibble.
    pending_read_low_nibble_.reset();
    if (register_select) {
        write_data(value);
    } else {
        write_instruction(value);
    }
}

std::uint8_t Hd44780::bus_read(bool register_select) {
    // The second strobe returns the stored half whatever register is selected. The register was
    // read on the first strobe, so the address counter steps once per byte: 0x4A comes out as
    // 0x40, then 0xA0.
    if (!eight_bit_ && pending_read_low_nibble_) {
        const auto low = static_cast<std::uint8_t>(*pending_read_low_nibble_ << 4);
        pending_read_low_nibble_.reset();
        return low;
    }
    const std::uint8_t value = register_select ? read_data() : read_busy_and_address();
    if (eight_bit_) {
        return value;
    }
    pending_read_low_nibble_ = static_cast<std::uint8_t>(value & 0x0F);
    return static_cast<std::uint8_t>(value & 0xF0);
}

bool Hd44780::set_glass(int columns, int lines) {
    // The cell limit admits 20 x 4 and 40 x 2, both exactly 80, but refuses 40 x 4.
    if ((lines != 2 && lines != 4) || columns < 8 || columns > max_visible_columns || columns * lines > ddram_size) {
        return false;
    }
    columns_ = columns;
    lines_ = lines;
    return true;
}

std::uint8_t Hd44780::visible_code(int line, int column) const {
    if (!display_on_ || line < 0 || line >= lines_ || column < 0 || column >= columns_) {
        return blank;
    }
    // Lines 2 and 3 are driven from the DDRAM after lines 0 and 1, and shift with them.
    const int range = shift_range();
    const int offset = (display_shift_ + (line / 2) * columns_ + column) % range;
    if (!two_lines_) {
        // One line: the panel drives only its top row, over all 80 bytes.
        return line == 0 ? ddram_[static_cast<std::size_t>(offset)] : blank;
    }
    return ddram_[static_cast<std::size_t>((line % 2) * line_length + offset)];
}

std::string Hd44780::line_text(int line) const {
    std::string text;
    // Each column adds one character, but a character may take several bytes, so the length of the
    // text is not the column count.
    for (int column = 0; column < columns_; ++column) {
        text += code_to_utf8(visible_code(line, column));
    }
    return text;
}

// Both outputs are written only when the result is true. The cursor and display flags are not
// consulted, so a position can be returned while the cursor is switched off.
bool Hd44780::cursor_position(int& line, int& column) const {
    if (addressing_cgram_) {
        return false;
    }
    const auto index = ddram_index(address_counter_);
    if (!index) {
        return false;
    }
    const int range = shift_range();
    const int memory_line = two_lines_ ? static_cast<int>(*index) / line_length : 0;
    const int offset = static_cast<int>(*index) - memory_line * line_length;
    // This undoes the shift; adding range keeps the sum from going negative. With offset 1 and
    // shift 3 in two-line mode the result is 38, off the right edge of a 16-column glass.
    const int along = (offset - display_shift_ + range) % range;
    // A four-line glass shows the memory line twice over: lines 0 and 2 from line 0.
    for (int part = 0; part * 2 + memory_line < lines_ && (two_lines_ || part == 0); ++part) {
        const int at_column = along - part * columns_;
        if (at_column >= 0 && at_column < columns_) {
            line = part * 2 + memory_line;
            column = at_column;
            return true;
        }
    }
    return false;
}

}  // namespace sim
