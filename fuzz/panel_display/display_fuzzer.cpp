// Any bytes as a caller of the panel display, over the library core, the simulated bus and
// the emulated board with a glass of a size taken from the input: text and codes written
// anywhere (clipped to the frame), clears, custom characters defined, bars both ways, icons, the
// cursor, and flushes, some of them cut by the board going away after any write and
// coming back, powered afresh, a few flushes later. After every flush that reports
// success the panel must show what was asked, cell by cell (display_model.h): the ROM
// character, the caller's glyph, or the drawn glyph's dots, from a slot not the caller's;
// the cursor where and as asked; and a second flush must send nothing. A flush cut by the
// board must report failure, and flushes while it is away must send nothing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "character_rom.h"
#include "display_model.h"
#include "fresh_library.h"
#include "panel_display.h"
#include "panel_driver.h"
#include "panel_glyphs.h"
#include "simulated_bus.h"
#include "tessel.h"
#include "usbio_board.h"

namespace {

using fuzz_model::DisplayModel;
using fuzz_model::Look;

[[noreturn]] void violated(const char* what, int column = -1, int line = -1) {
    std::fprintf(stderr, "panel display fault: %s (cell %d,%d)\n", what, column, line);
    std::abort();
}

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool done() const { return at_ >= size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    // A coordinate mostly on a 40x4 glass, now and then off it on either side.
    int coordinate() { return static_cast<int>(byte() % 48) - 4; }
    int line() { return static_cast<int>(byte() % 7) - 1; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

class LibraryLink final : public panel::BoardLink {
public:
    bool reconnect() override { return uio_find(0, 0, 0, 0) == 0; }
};

sim::SimulatedBus& bus() {
    return sim::SimulatedBus::instance();
}

class Run {
public:
    Run(panel::Geometry geometry)
        : model_(geometry), display_(geometry, link_) {
        test_support::load_library_afresh();
        last_control = no_control_image;
        aux_line = 0;
        board_ = std::make_shared<sim::UsbIoBoard>();
        board_->panel().set_glass(geometry.columns, geometry.lines);
        id_ = bus().plug({.vendor_id = 0x1352, .product_id = 0x0100, .endpoint = board_});
    }

    // A code the frame may hold: one of the caller's slots only once defined, as a slot
    // no one defined shows whatever the display last drew from it.
    std::uint8_t code_from(std::uint8_t byte) const {
        return byte < 16 && !model_.callers(byte) ? static_cast<std::uint8_t>(byte + 0x30) : byte;
    }

    void write(Input& in) {
        const int column = in.coordinate();
        const int line = in.line();
        char codes[24];
        const std::size_t length = in.byte() % sizeof codes;
        for (std::size_t i = 0; i < length; ++i) {
            codes[i] = static_cast<char>(code_from(in.byte()));
            model_.put(column + static_cast<int>(i), line, static_cast<std::uint8_t>(codes[i]));
        }
        display_.write(column, line, {codes, length});
    }

    void put(Input& in) {
        const int column = in.coordinate();
        const int line = in.line();
        const std::uint8_t code = code_from(in.byte());
        model_.put(column, line, code);
        display_.put(column, line, code);
    }

    void define(Input& in) {
        const int slot = static_cast<int>(in.byte() % 18) - 1;
        panel::GlyphRows rows;
        for (auto& row : rows) {
            row = in.byte();
        }
        model_.define(slot, rows);
        display_.define_character(slot, rows);
    }

    void bar(Input& in, bool vertical) {
        const int column = in.coordinate();
        const int line = in.line();
        const int length = static_cast<int>(in.byte() % 13) - 1;
        const int high = in.byte();
        const int promille = (high << 8 | in.byte()) % 1300 - 100;
        // Predicted before the call, cell by cell along the bar, as each cell is drawn in turn.
        const int cell_steps = vertical ? 8 : 5;
        const int steps = length * cell_steps;
        const int lit = length <= 0 ? 0 : (std::clamp(promille, 0, 1000) * steps + 500) / 1000;
        struct Expected {
            int column, line, lit;
        };
        Expected cells[16];
        int count = 0;
        for (int cell = 0; cell * cell_steps < lit; ++cell) {
            cells[count++] = {vertical ? column : column + cell, vertical ? line - cell : line,
                              std::min(lit - cell * cell_steps, cell_steps)};
        }
        if (vertical) {
            display_.vbar(column, line, length, promille);
        } else {
            display_.hbar(column, line, length, promille);
        }
        for (int i = 0; i < count; ++i) {
            const Expected& cell = cells[i];
            if (!model_.inside(cell.column, cell.line)) {
                continue;
            }
            if (cell.lit == cell_steps) {
                expect_rom(cell.column, cell.line, panel::glyphs::rom_full_block, "a bar's full cell not the full block");
                continue;
            }
            const panel::GlyphRows rows = fuzz_model::partial_bar_cell(cell.lit, vertical);
            if (!model_.room_for(cell.column, cell.line, rows)) {
                expect_rom(cell.column, cell.line, 2 * cell.lit >= cell_steps ? panel::glyphs::rom_full_block : ' ',
                           "a partial cell with no slot left that is not its stand-in");
                continue;
            }
            expect_drawn(cell.column, cell.line, rows);
        }
    }

    void icon(Input& in) {
        const int column = in.coordinate();
        const int line = in.line();
        const auto icon = static_cast<panel::Icon>(in.byte() % 11);
        panel::GlyphRows rows{};
        const std::uint8_t rom = panel::glyphs::icon_glyph(icon, rows);
        const bool inside = model_.inside(column, line);
        const bool room = inside && (rom != 0 || model_.room_for(column, line, rows));
        if (display_.icon(column, line, icon) != room) {
            violated(room ? "an icon refused with a slot to spare" : "an icon drawn without a slot for it", column, line);
        }
        if (!room) {
            if (inside && display_.wanted(column, line) != model_.at(column, line).code) {
                violated("a refused icon's cell changed", column, line);
            }
        } else if (rom != 0) {
            expect_rom(column, line, rom, "an icon from the ROM at another code");
        } else {
            expect_drawn(column, line, rows);
        }
    }

    void cursor(Input& in) {
        cursor_ = static_cast<panel::Cursor>(in.byte() % 3);
        cursor_column_ = in.coordinate();
        cursor_line_ = in.line();
        display_.set_cursor(cursor_, cursor_column_, cursor_line_);
    }

    void flush() {
        if (away_ > 0) {
            const std::size_t before = reports();
            if (display_.flush()) {
                violated("a flush with the board away that reports success");
            }
            if (reports() != before) {
                violated("a flush with the board away that sent reports");
            }
            if (--away_ == 0) {
                board_->panel().reset();  // back, powered up afresh
                bus().plug_back(id_);
            }
            return;
        }
        if (!display_.flush()) {
            violated("a flush with the board there that reports failure");
        }
        check_panel();
        const std::size_t before = reports();
        if (!display_.flush() || reports() != before) {
            violated("a second flush that sent reports");
        }
    }

    // The board goes away after the write-th write of the next flush.
    void cut_flush(Input& in) {
        if (away_ > 0) {
            return flush();
        }
        const int write = in.byte() % 64 + 1;
        const int away = in.byte() % 3 + 1;
        int writes = 0;
        bool cut = false;
        bus().set_step_hook([&](sim::Step::Kind kind) {
            if (kind == sim::Step::Kind::write && ++writes == write && !cut) {
                cut = true;
                bus().unplug(id_);
            }
        });
        const bool flushed = display_.flush();
        bus().set_step_hook(nullptr);
        if (!cut) {
            if (!flushed) {
                violated("a flush with the board there that reports failure");
            }
            check_panel();
            return;
        }
        if (flushed) {
            violated("a flush whose board went away that reports success");
        }
        away_ = away;
    }

    void forget() { display_.forget_panel(); }

    void clear() {
        model_.clear();
        display_.clear();
    }

    void finish() {
        while (away_ > 0) {
            flush();
        }
        flush();
    }

private:
    std::size_t reports() const { return bus().written_reports(id_).size(); }

    void expect_rom(int column, int line, std::uint8_t code, const char* what) {
        if (display_.wanted(column, line) != code) {
            violated(what, column, line);
        }
        model_.draw(column, line, Look{Look::Kind::rom, code, {}});
    }

    // A drawn glyph: from a slot not the caller's, the one other cells drawn alike share,
    // and no other cell's of other dots.
    void expect_drawn(int column, int line, const panel::GlyphRows& rows) {
        const std::uint8_t code = display_.wanted(column, line);
        const int slot = code % panel::custom_slots;
        const std::optional<int> shared = model_.drawn_slot(column, line, rows);
        if (code >= 16 || model_.callers(slot)) {
            violated("a drawn glyph not in a slot of the display's own", column, line);
        }
        if (shared ? *shared != slot : model_.slot_drawn_elsewhere(column, line, slot)) {
            violated("a drawn glyph in a slot other cells show other dots from", column, line);
        }
        model_.draw(column, line, Look{Look::Kind::drawn, code, rows});
    }

    void check_panel() const {
        const sim::Hd44780& chip = board_->panel();
        if (!chip.display_on()) {
            violated("the display is off after a flush");
        }
        const panel::Geometry geometry = model_.geometry();
        for (int line = 0; line < geometry.lines; ++line) {
            for (int column = 0; column < geometry.columns; ++column) {
                const Look& look = model_.at(column, line);
                const std::uint8_t shown = chip.visible_code(line, column);
                const sim::Glyph dots = sim::glyph_for(shown, chip.cgram());
                switch (look.kind) {
                case Look::Kind::rom:
                    if (shown != look.code) {
                        violated("a cell that does not show the character asked for", column, line);
                    }
                    break;
                case Look::Kind::callers:
                    if (shown >= 16 || shown % panel::custom_slots != look.code % panel::custom_slots ||
                        dots != sim::Glyph(model_.callers_rows(look.code))) {
                        violated("a cell that does not show the caller's custom character", column, line);
                    }
                    break;
                case Look::Kind::drawn:
                    if (shown >= 16 || dots != sim::Glyph(look.rows)) {
                        violated("a bar or icon cell that does not show its dots", column, line);
                    }
                    break;
                }
            }
        }
        const bool shown = cursor_ != panel::Cursor::off && model_.inside(cursor_column_, cursor_line_);
        if (chip.cursor_on() != (shown && cursor_ == panel::Cursor::underline) ||
            chip.blink_on() != (shown && cursor_ == panel::Cursor::block)) {
            violated("a cursor not of the kind asked for");
        }
        int line = -1;
        int column = -1;
        if (shown && (!chip.cursor_position(line, column) || line != cursor_line_ || column != cursor_column_)) {
            violated("a cursor not where asked", cursor_column_, cursor_line_);
        }
    }

    LibraryLink link_;
    DisplayModel model_;
    panel::Display display_;
    std::shared_ptr<sim::UsbIoBoard> board_;
    int id_ = -1;
    int away_ = 0;
    panel::Cursor cursor_ = panel::Cursor::off;
    int cursor_column_ = 0;
    int cursor_line_ = 0;
};

// The glass: 8 to 40 columns, 2 or 4 lines, at most 80 cells.
panel::Geometry geometry_from(Input& in) {
    const auto columns = static_cast<std::int16_t>(8 + in.byte() % 33);
    const std::int16_t lines = (in.byte() & 1) != 0 && columns <= 20 ? 4 : 2;
    return {columns, lines};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    Run run(geometry_from(in));
    for (int operations = 0; !in.done() && operations < 200; ++operations) {
        switch (in.byte() % 11) {
        case 0: run.write(in); break;
        case 1: run.put(in); break;
        case 2: run.define(in); break;
        case 3: run.bar(in, false); break;
        case 4: run.bar(in, true); break;
        case 5: run.icon(in); break;
        case 6: run.cursor(in); break;
        case 7: run.flush(); break;
        case 8: run.cut_flush(in); break;
        case 9: run.forget(); break;
        case 10: run.clear(); break;
        }
    }
    run.finish();
    return 0;
}
