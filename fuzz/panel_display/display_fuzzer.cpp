// Any bytes as a caller of the panel display, over the library core, the simulated bus and
// the emulated board with a glass of a size taken from the input: text and codes written
// anywhere (clipped to the frame), clears, custom characters defined, bars both ways of
// any length, icons, the cursor, and flushes, some of them cut by the board going away
// after any write and coming back, powered afresh, a few flushes later. After every flush
// that reports success the panel must show what was asked, cell by cell
// (panel_calls.h): the ROM character, the caller's glyph, or the drawn glyph's dots from
// a slot not the caller's; the cursor where and as asked; and a second flush must send
// nothing. A flush cut by the board must report failure, and flushes while it is away
// must send nothing.
#include "panel_calls.h"
#include "panel_display.h"
#include "tessel.h"

namespace {

namespace panel = morvel::panel;

class LibraryLink final : public panel::BoardLink {
public:
    bool reconnect(panel::PanelBus&) override { return uio_find(0, 0, 0, 0) == 0; }
};

class DisplayUnderTest final : public fuzz_calls::PanelUnderTest {
public:
    explicit DisplayUnderTest(panel::Geometry geometry) : display_(geometry, link_, panel::PanelBus(0)) {}

    void write(int column, int line, std::string_view codes) override { display_.write(column, line, codes); }
    void put(int column, int line, std::uint8_t code) override { display_.put(column, line, code); }
    void clear() override { display_.clear(); }
    void define(int slot, const panel::GlyphRows& rows) override { display_.define_character(slot, rows); }
    void bar(int column, int line, int length, int promille, bool vertical) override {
        if (vertical) {
            display_.vbar(column, line, length, promille);
        } else {
            display_.hbar(column, line, length, promille);
        }
    }
    bool icon(int column, int line, panel::Icon icon) override { return display_.icon(column, line, icon); }
    void cursor(panel::Cursor cursor, int column, int line) override { display_.set_cursor(cursor, column, line); }
    bool flush() override { return display_.flush(); }
    std::optional<std::uint8_t> wanted(int column, int line) const override { return display_.wanted(column, line); }
    bool survives_cuts() const override { return true; }
    void forget() override { display_.forget_panel(); }

private:
    LibraryLink link_;
    panel::Display display_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_calls::Input in(data, size);
    const panel::Geometry geometry = fuzz_calls::geometry_from(in);
    fuzz_calls::EmulatedBoard board(geometry);
    DisplayUnderTest display(geometry);
    fuzz_calls::CallPlayer(geometry, board).play(in, display);
    return 0;
}
