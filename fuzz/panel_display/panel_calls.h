// Any bytes played as calls on a panel over the emulated board, with the checks after each
// flush: the part the display target and the LCDd module target share. Each target says
// how a call reaches its panel (PanelUnderTest); CallPlayer decodes the calls, keeps what
// was asked (display_model.h) and checks the emulated panel against it.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "display_model.h"
#include "panel_display.h"
#include "usbio_board.h"

namespace fuzz_calls {

namespace panel = morvel::panel;

[[noreturn]] void violated(const char* what, int column = -1, int line = -1);

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool done() const { return at_ >= size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    // Mostly on a 40x4 glass or just off it, now and then as far off as an int goes.
    int coordinate() { return hostile(static_cast<int>(byte() % 48) - 4); }
    int line() { return hostile(static_cast<int>(byte() % 7) - 1); }
    // A length in cells, now and then hostile.
    int length() { return hostile(static_cast<int>(byte() % 13) - 1); }
    int promille() {
        const int high = byte();
        return hostile((high << 8 | byte()) % 1300 - 100);
    }

private:
    int hostile(int plain) {
        if (byte() < 248) {
            return plain;
        }
        constexpr int extremes[] = {INT_MIN, INT_MAX, -1000000, 1000000, INT_MIN + 1, INT_MAX - 1, 65536, -65536};
        return extremes[byte() % 8];
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// A panel as a target drives it, 0-based.
class PanelUnderTest {
public:
    virtual void write(int column, int line, std::string_view codes) = 0;  // no NUL in codes
    virtual void put(int column, int line, std::uint8_t code) = 0;
    virtual void clear() = 0;
    virtual void define(int slot, const panel::GlyphRows& rows) = 0;
    virtual void bar(int column, int line, int length, int promille, bool vertical) = 0;
    virtual bool icon(int column, int line, panel::Icon icon) = 0;
    virtual void cursor(panel::Cursor cursor, int column, int line) = 0;
    // False when the panel says the flush did not reach the board.
    virtual bool flush() = 0;
    // The code the frame holds at a cell, where the target can tell.
    virtual std::optional<std::uint8_t> wanted(int column, int line) const = 0;
    // Whether the board may be pulled out in the middle of a flush and the panel forgotten.
    virtual bool survives_cuts() const = 0;
    virtual void forget() = 0;

protected:
    ~PanelUnderTest() = default;
};

// The library as loaded, over a simulated bus with one emulated board of this glass.
struct EmulatedBoard {
    explicit EmulatedBoard(panel::Geometry geometry);
    // Back after an unplug, as a real board comes back: ports 0, the panel not started.
    void plug_back_powered_afresh();

    panel::Geometry geometry;
    std::shared_ptr<sim::UsbIoBoard> board;
    int id = -1;
};

// The glass: 8 to 40 columns, 2 or 4 lines, at most 80 cells.
panel::Geometry geometry_from(Input& in);

class CallPlayer {
public:
    CallPlayer(panel::Geometry geometry, EmulatedBoard& board) : model_(geometry), board_(board) {}

    // Up to a few hundred calls, then the board back if it is away, and a last flush.
    void play(Input& in, PanelUnderTest& panel);

private:
    std::uint8_t code_from(std::uint8_t byte) const;
    void write(Input& in, PanelUnderTest& panel);
    void put(Input& in, PanelUnderTest& panel);
    void define(Input& in, PanelUnderTest& panel);
    void bar(Input& in, PanelUnderTest& panel, bool vertical);
    void icon(Input& in, PanelUnderTest& panel);
    void cursor(Input& in, PanelUnderTest& panel);
    void wait_to_retry() const;
    void flush(PanelUnderTest& panel);
    void cut_flush(Input& in, PanelUnderTest& panel);

    void expect_rom(const PanelUnderTest& panel, int column, int line, std::uint8_t code, const char* what);
    void expect_drawn(const PanelUnderTest& panel, int column, int line, const panel::GlyphRows& rows);
    std::size_t reports() const;  // written to the board so far, reads left out
    // Each visible cell, the slots' rows and the cursor as asked; learns the drawn slots.
    void check_panel();

    fuzz_model::DisplayModel model_;
    EmulatedBoard& board_;
    int away_ = 0;         // flushes until the board is back
    bool retrying_ = false;  // since a failed flush, until one succeeds
    panel::Cursor cursor_ = panel::Cursor::off;
    int cursor_column_ = 0;
    int cursor_line_ = 0;
};

}  // namespace fuzz_calls
