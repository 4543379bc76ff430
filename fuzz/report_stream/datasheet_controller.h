// The HD44780 as its datasheet describes it, kept from the strobes the board passes on and
// nothing else: the fuzzer's second opinion of what the emulator's controller must hold.
// Four-bit bytes are paired here, high nibble first; every instruction's effect on the
// address counter, the entry mode, the display shift and both RAMs is worked out here.
// Where the datasheet leaves a result open (an address with no cell behind it, a shift
// after the line count changed), the model takes the emulator's value and goes on.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "hd44780.h"

namespace fuzz_model {

class DatasheetController {
public:
    // One write strobe on the pins: RS and DB7 to DB0.
    void write_strobe(bool register_select, std::uint8_t data_bus);
    // One read strobe: what DB7 to DB0 must carry, when the datasheet says.
    std::optional<std::uint8_t> read_strobe(bool register_select);

    // Null when the emulated controller holds what this model does, else what differs.
    const char* difference(const sim::Hd44780& chip) const;
    // Takes the emulator's values where this model has none.
    void settle(const sim::Hd44780& chip);

private:
    void instruction(std::uint8_t value);
    void write_data(std::uint8_t value);
    std::optional<std::uint8_t> read_data();
    // The counter one step on, with the cell it was at; false where the datasheet is silent.
    bool step(bool up, std::size_t* cell);
    void shift_display(bool left);

    std::array<std::uint8_t, sim::Hd44780::ddram_size> ddram_ = blank_ddram();
    std::array<std::uint8_t, sim::Hd44780::cgram_size> cgram_{};
    std::optional<std::uint8_t> counter_ = 0;
    std::optional<int> display_shift_ = 0;
    bool ram_known_ = true;
    bool cgram_addressed_ = false;
    bool increment_ = true;
    bool shift_on_write_ = false;
    bool display_on_ = false, cursor_on_ = false, blink_on_ = false;
    bool eight_bit_ = true, two_lines_ = false, tall_font_ = false;
    std::optional<std::uint8_t> high_nibble_written_;
    bool read_half_done_ = false;                  // four-bit: the low nibble is still to come
    std::optional<std::uint8_t> low_nibble_to_read_;  // its value, where the datasheet gives one

    static std::array<std::uint8_t, sim::Hd44780::ddram_size> blank_ddram();
};

}  // namespace fuzz_model
