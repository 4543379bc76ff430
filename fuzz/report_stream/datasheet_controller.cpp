/*
 * Replays bus strobes on a small state machine and compares the outcome with the emulated chip.
 * Write strobes become whole bytes that go to the instruction decoder or to RAM, while read
 * strobes give back the counter or a RAM byte. RAM transfers and cursor shifts move the counter
 * through one stepping function, so they share the same address wrapping. An empty optional or a
 * cleared ram_known_ marks state the model can't predict. The comparison passes over such state,
 * and settling afterwards fills it from the chip, so the caller must compare first and settle
 * second.
 */
#include "datasheet_controller.h"

#include <span>

namespace fuzz_model {
namespace {

// The display data RAM as the datasheet maps it: runs of addresses, each run's cells one
// after another in the chip's memory, the counter going from a run's end to the next run's
// start (and from the last run to the first), the other way when it counts down.
struct AddressRun {
    // Both ends are inclusive, so 0x00 to 0x27 is 40 cells.
    std::uint8_t first;
    std::uint8_t last;
};
constexpr AddressRun one_line_runs[] = {{0x00, 0x4F}};
constexpr AddressRun two_line_runs[] = {{0x00, 0x27}, {0x40, 0x67}};
constexpr int cgram_addresses = 64;
constexpr int one_line_shifts = 80;
constexpr int two_line_shifts = 40;
constexpr std::uint8_t blank = 0x20;

// The cell is an index into the RAM array for the address before the step; next is the counter
// after it.
struct Step {
    std::size_t cell;
    std::uint8_t next;
};

std::optional<Step> datasheet_step(bool cgram, bool two_lines, std::uint8_t address, bool up) {
    if (cgram) {
        if (address >= cgram_addresses) {
            return std::nullopt;
        }
        // Adding 63 modulo 64 steps down without going negative: address 0 gives 63.
        return Step{address, static_cast<std::uint8_t>((address + (up ? 1 : cgram_addresses - 1)) % cgram_addresses)};
    }
    const std::span<const AddressRun> runs = two_lines ? std::span<const AddressRun>(two_line_runs)
                                                       : std::span<const AddressRun>(one_line_runs);
    std::size_t cell = 0;
    for (std::size_t run = 0; run < runs.size(); ++run) {
        const AddressRun& here = runs[run];
        if (address >= here.first && address <= here.last) {
            // The modulo closes the ring of runs; with a single run, both neighbours are that run
            // itself.
            const AddressRun& after = runs[(run + 1) % runs.size()];
            const AddressRun& before = runs[(run + runs.size() - 1) % runs.size()];
            // In two-line mode 0x27 steps up to 0x40 and 0x67 to 0x00, while 0x40 steps down to
            // 0x27.
            const std::uint8_t next = up ? (address == here.last ? after.first : static_cast<std::uint8_t>(address + 1))
                                         : (address == here.first ? before.last : static_cast<std::uint8_t>(address - 1));
            // Address 0x41 in two-line mode is cell 40 + 1 = 41, since the first run's 40 cells
            // were added on the way.
            return Step{cell + (address - here.first), next};
        }
        cell += static_cast<std::size_t>(here.last - here.first + 1);
    }
    // The address falls in no run, such as 0x28 to 0x3F in two-line mode or 0x50 and up in
    // one-line mode.
    return std::nullopt;
}

}  // namespace

std::array<std::uint8_t, sim::Hd44780::ddram_size> DatasheetController::blank_ddram() {
    std::array<std::uint8_t, sim::Hd44780::ddram_size> ram{};
    ram.fill(blank);
    return ram;
}

void DatasheetController::write_strobe(bool register_select, std::uint8_t data_bus) {
    std::uint8_t value = data_bus;
    if (!eight_bit_) {
        const auto nibble = static_cast<std::uint8_t>(data_bus >> 4);  // DB7 to DB4
        // Tests whether a nibble is held, not its value, so a high nibble of 0 still pairs: 0x40
        // then 0x10 on the bus give 0x41.
        if (!high_nibble_written_) {
            high_nibble_written_ = nibble;
            return;
        }
        value = static_cast<std::uint8_t>(*high_nibble_written_ << 4 | nibble);
        high_nibble_written_.reset();
    }
    read_half_done_ = false;  // a whole byte written ends a read half done
    if (register_select) {
        write_data(value);
    } else {
        instruction(value);
    }
}

std::optional<std::uint8_t> DatasheetController::read_strobe(bool register_select) {
    if (!eight_bit_ && read_half_done_) {
        read_half_done_ = false;
        // The first half had no known value, so neither has this one; the strobe still counts,
        // which keeps the halves in step.
        if (!low_nibble_to_read_) {
            return std::nullopt;
        }
        return static_cast<std::uint8_t>(*low_nibble_to_read_ << 4);
    }
    // Busy flag (never set here) and the counter, or the byte at the counter.
    const std::optional<std::uint8_t> value = register_select ? read_data() : counter_;
    if (eight_bit_) {
        return value;
    }
    // The counter already moved with the first half, so the second must come from the saved nibble
    // and not from another RAM read.
    read_half_done_ = true;
    if (!value) {
        low_nibble_to_read_.reset();
        return std::nullopt;
    }
    low_nibble_to_read_ = static_cast<std::uint8_t>(*value & 0x0F);
    return static_cast<std::uint8_t>(*value & 0xF0);
}

// The highest set bit picks the instruction, so the tests must run from bit 7 down: 0x38 is a
// function set with eight bits and two lines, though bits 4 and 3 are set too. Zero changes
// nothing.
void DatasheetController::instruction(std::uint8_t value) {
    if (value & 0x80) {  // set DDRAM address
        counter_ = value & 0x7F;
        cgram_addressed_ = false;
    } else if (value & 0x40) {  // set CGRAM address
        counter_ = value & 0x3F;
        cgram_addressed_ = true;
    } else if (value & 0x20) {  // function set: DL, N, F
        // No half-finished byte is pending here, because write_strobe clears both half states
        // before it passes an instruction on; the next strobe starts a fresh byte in either width.
        eight_bit_ = (value & 0x10) != 0;
        const bool two_lines = (value & 0x08) != 0;
        if (two_lines != two_lines_) {
            display_shift_.reset();  // the datasheet says nothing of the shift across a change
        }
        two_lines_ = two_lines;
        tall_font_ = (value & 0x04) != 0;
    } else if (value & 0x10) {  // cursor or display shift: S/C, R/L
        const bool right = (value & 0x04) != 0;
        if (value & 0x08) {
            shift_display(!right);
        } else {
            // Without a cell pointer only the counter moves; where no next address is known, step
            // has already emptied it.
            step(right, nullptr);
        }
    } else if (value & 0x08) {  // display control: D, C, B
        display_on_ = (value & 0x04) != 0;
        cursor_on_ = (value & 0x02) != 0;
        blink_on_ = (value & 0x01) != 0;
    } else if (value & 0x04) {  // entry mode set: I/D, S
        increment_ = (value & 0x02) != 0;
        shift_on_write_ = (value & 0x01) != 0;
    } else if (value & 0x02) {  // return home
        counter_ = 0;
        cgram_addressed_ = false;
        display_shift_ = 0;
    } else if (value & 0x01) {  // clear display: I/D set, S kept
        ddram_ = blank_ddram();
        counter_ = 0;
        cgram_addressed_ = false;
        display_shift_ = 0;
        increment_ = true;
    }
}

void DatasheetController::write_data(std::uint8_t value) {
    std::size_t cell = 0;
    const bool cgram = cgram_addressed_;
    if (!step(increment_, &cell)) {
        // Without a known cell the write could have landed anywhere in RAM, so both arrays stay
        // out of the comparison until settle copies them.
        ram_known_ = false;
        display_shift_.reset();
        return;
    }
    (cgram ? cgram_[cell] : ddram_[cell]) = value;
    if (!cgram && shift_on_write_) {
        // Counting up shifts the display left, counting down shifts it right.
        shift_display(increment_);
    }
}

std::optional<std::uint8_t> DatasheetController::read_data() {
    std::size_t cell = 0;
    const bool cgram = cgram_addressed_;
    // An unknown read loses the counter but leaves the RAM contents known, unlike a write.
    if (!step(increment_, &cell)) {
        return std::nullopt;
    }
    return cgram ? cgram_[cell] : ddram_[cell];
}

bool DatasheetController::step(bool up, std::size_t* cell) {
    const auto next = counter_ ? datasheet_step(cgram_addressed_, two_lines_, *counter_, up) : std::nullopt;
    if (!next) {
        // Once the counter is lost it stays empty, and further steps fail, until an address set,
        // home, clear or settle gives it a value.
        counter_.reset();
        return false;
    }
    counter_ = next->next;
    if (cell) {
        *cell = next->cell;
    }
    return true;
}

void DatasheetController::shift_display(bool left) {
    const int range = two_lines_ ? two_line_shifts : one_line_shifts;
    if (display_shift_) {
        // A right shift adds range - 1, so in two-line mode 0 becomes 39; an unknown shift stays
        // unknown.
        display_shift_ = (*display_shift_ + (left ? 1 : range - 1)) % range;
    }
}

// Returns the first mismatch found. Mode bits are compared every time; the counter, shift and RAM
// only while the model knows them.
const char* DatasheetController::difference(const sim::Hd44780& chip) const {
    if (chip.eight_bit() != eight_bit_ || chip.two_lines() != two_lines_ || chip.tall_font() != tall_font_) {
        return "a function set whose bits are not the controller's interface, lines and font";
    }
    if (chip.increment() != increment_ || chip.shift_on_write() != shift_on_write_) {
        return "an entry mode other than the bits written";
    }
    if (chip.display_on() != display_on_ || chip.cursor_on() != cursor_on_ || chip.blink_on() != blink_on_) {
        return "a display control other than the bits written";
    }
    if (chip.addressing_cgram() != cgram_addressed_) {
        return "the RAM addressed is not the one the last address set chose";
    }
    if (counter_ && chip.address_counter() != *counter_) {
        return "the address counter is not the datasheet's";
    }
    if (display_shift_ && chip.display_shift() != *display_shift_) {
        return "the display shift is not the datasheet's";
    }
    if (ram_known_ && (chip.ddram() != ddram_ || chip.cgram() != cgram_)) {
        return "a RAM byte other than the bytes written to it";
    }
    return nullptr;
}

// Fills only what is unknown, so a value the model did work out is never replaced by the chip's.
void DatasheetController::settle(const sim::Hd44780& chip) {
    if (!counter_) {
        counter_ = chip.address_counter();
    }
    if (!display_shift_) {
        display_shift_ = chip.display_shift();
    }
    if (!ram_known_) {
        ddram_ = chip.ddram();
        cgram_ = chip.cgram();
        ram_known_ = true;
    }
}

}  // namespace fuzz_model
