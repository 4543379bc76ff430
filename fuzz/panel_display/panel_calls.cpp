/*
 * Turns input bytes into a bounded run of panel calls and aborts when the result differs from what
 * was asked. Drawing calls go to both the panel under test and a DisplayModel; bars and icons are
 * also compared at once with the frame's codes, where the panel can tell them. A flush that
 * reaches the board is followed by a reading of the emulated chip, which also records the slot of
 * each drawn glyph, as a later define needs. A cut flush leaves the board away for one to three
 * flushes before a new one takes its place.
 */
#include "panel_calls.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "character_rom.h"
#include "fresh_library.h"
#include "panel_glyphs.h"
#include "simulated_bus.h"

namespace fuzz_calls {
namespace {

using fuzz_model::Look;

sim::SimulatedBus& bus() {
    return sim::SimulatedBus::instance();
}

constexpr int most_calls = 200;

}  // namespace

void violated(const char* what, int column, int line) {
    std::fprintf(stderr, "panel fault: %s (cell %d,%d)\n", what, column, line);
    std::abort();
}

EmulatedBoard::EmulatedBoard(panel::Geometry glass) : geometry(glass), board(std::make_shared<sim::UsbIoBoard>()) {
    test_support::load_library_afresh();
    board->panel().set_glass(geometry.columns, geometry.lines);
    id = bus().plug({.vendor_id = 0x1352, .product_id = 0x0100, .endpoint = board});
}

void EmulatedBoard::plug_back_powered_afresh() {
    board = std::make_shared<sim::UsbIoBoard>();
    board->panel().set_glass(geometry.columns, geometry.lines);
    // The new board must be the endpoint before the plug goes back in, or the old one would return
    // with its state. The id stays the same, so reports() keeps asking about the same device.
    bus().setup(id).endpoint = board;
    bus().plug_back(id);
}

panel::Geometry geometry_from(Input& in) {
    const auto columns = static_cast<std::int16_t>(8 + in.byte() % 33);
    // Four lines are given only up to 20 columns, as 20x4 and 40x2 both make 80 cells. The byte is
    // read whatever the width, so the bytes after it keep their meaning.
    const std::int16_t lines = (in.byte() & 1) != 0 && columns <= 20 ? 4 : 2;
    return {columns, lines};
}

void CallPlayer::play(Input& in, PanelUnderTest& panel) {
    for (int calls = 0; !in.done() && calls < most_calls; ++calls) {
        switch (in.byte() % 11) {
        case 0: write(in, panel); break;
        case 1: put(in, panel); break;
        case 2: define(in, panel); break;
        case 3: bar(in, panel, false); break;
        case 4: bar(in, panel, true); break;
        case 5: icon(in, panel); break;
        case 6: cursor(in, panel); break;
        case 7: flush(panel); break;
        case 8: cut_flush(in, panel); break;
        case 9:
            if (panel.survives_cuts()) {
                panel.forget();
            }
            break;
        case 10:
            // Clearing resets the cells only: the model still holds the caller's slot definitions,
            // and later codes may use them.
            model_.clear();
            panel.clear();
            break;
        }
    }
    // Each of these flushes lowers away_ by one and the last plugs the board back in, so the loop
    // ends and the flush after it has a board to check.
    while (away_ > 0) {
        flush(panel);
    }
    flush(panel);
}

// A slot's code only once the caller has defined it, as a slot no one defined shows
// whatever the display last drew from it.
std::uint8_t CallPlayer::code_from(std::uint8_t byte) const {
    // An undefined code moves up to a ROM character: 5 becomes 0x35, the digit 5.
    return byte < 16 && !model_.callers(byte) ? static_cast<std::uint8_t>(byte + 0x30) : byte;
}

void CallPlayer::write(Input& in, PanelUnderTest& panel) {
    const int column = in.coordinate();
    const int line = in.line();
    char codes[48];
    const std::size_t length = in.byte() % sizeof codes;
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint8_t code = code_from(in.byte());
        // Code 0 is valid once slot 0 is defined, but write takes no NUL, so it is replaced here;
        // put can still send it.
        codes[i] = static_cast<char>(code == 0 ? '0' : code);
        // With a column near INT_MAX the sum would overflow an int. The codes skipped lie far off
        // the frame, where the model would ignore them anyway.
        if (column <= INT_MAX - static_cast<int>(i)) {
            model_.put(column + static_cast<int>(i), line, static_cast<std::uint8_t>(codes[i]));
        }
    }
    panel.write(column, line, {codes, length});
}

void CallPlayer::put(Input& in, PanelUnderTest& panel) {
    const int column = in.coordinate();
    const int line = in.line();
    const std::uint8_t code = code_from(in.byte());
    model_.put(column, line, code);
    panel.put(column, line, code);
}

void CallPlayer::define(Input& in, PanelUnderTest& panel) {
    if (!model_.slots_known()) {
        flush(panel);  // learns the slots drawn since the last flush
        // The flush that plugs the board back in returns without checking the panel, so the slots
        // can still be unknown after it. The call is then dropped before its bytes are read, and
        // they are decoded as the next calls.
        if (!model_.slots_known()) {
            return;  // the board is away
        }
    }
    // Gives -1 to 16, so both ends fall just outside the valid slots and the model ignores them.
    const int slot = static_cast<int>(in.byte() % 18) - 1;
    panel::GlyphRows rows;
    for (auto& row : rows) {
        row = in.byte();
    }
    model_.define(slot, rows);
    panel.define(slot, rows);
}

void CallPlayer::bar(Input& in, PanelUnderTest& panel, bool vertical) {
    const int column = in.coordinate();
    const int line = in.line();
    const int length = in.length();
    const int promille = in.promille();
    // The panel draws the whole bar first; the loop below then compares its frame cell by cell
    // while bringing the model up to date.
    panel.bar(column, line, length, promille, vertical);
    // The cells along the bar that the frame has, in turn: full ones, then one partial.
    const int cell_steps = vertical ? 8 : 5;
    // A length near INT_MAX times 8 needs more than an int, and a negative length gives an empty
    // bar.
    const long long steps = static_cast<long long>(std::max(length, 0)) * cell_steps;
    // Rounds to the nearest step. A horizontal bar of 4 cells at 333 promille has 20 steps: (6660
    // + 500) / 1000 is 7, one full cell and two fifths of the next.
    const long long lit = (std::clamp(promille, 0, 1000) * steps + 500) / 1000;
    // From the first cell on the frame's columns (or lines) to the frame's edge.
    const long long first = vertical ? std::max(0LL, static_cast<long long>(line) - model_.geometry().lines)
                                     : std::max(0LL, -static_cast<long long>(column));
    for (long long cell = first; cell * cell_steps < lit; ++cell) {
        const long long at_column = vertical ? column : column + cell;
        const long long at_line = vertical ? line - cell : line;
        if (at_column >= model_.geometry().columns || at_line < 0) {
            break;  // past the frame's edge: the rest of the bar too
        }
        if (!model_.inside(static_cast<int>(at_column), static_cast<int>(at_line))) {
            continue;
        }
        const int c = static_cast<int>(at_column);
        const int l = static_cast<int>(at_line);
        // The loop condition keeps this at 1 or more. With 7 steps lit, cell 1 gets 7 - 5 = 2.
        const int cell_lit = static_cast<int>(std::min<long long>(lit - cell * cell_steps, cell_steps));
        if (cell_lit == cell_steps) {
            expect_rom(panel, c, l, panel::glyphs::rom_full_block, "a bar's full cell not the full block");
            continue;
        }
        const panel::GlyphRows rows = fuzz_model::partial_bar_cell(cell_lit, vertical);
        // Asked before this cell is recorded but after the bar's earlier cells are, so their
        // glyphs count as taken. Without room, a cell at least half lit must be the full block and
        // a lesser one a blank: 3 of 5 is full, 2 of 5 is blank.
        if (!model_.room_for(c, l, rows)) {
            expect_rom(panel, c, l, 2 * cell_lit >= cell_steps ? panel::glyphs::rom_full_block : ' ',
                       "a partial cell with no slot left that is not its stand-in");
            continue;
        }
        expect_drawn(panel, c, l, rows);
    }
}

void CallPlayer::icon(Input& in, PanelUnderTest& panel) {
    const int column = in.coordinate();
    const int line = in.line();
    const auto icon = static_cast<panel::Icon>(in.byte() % 11);
    panel::GlyphRows rows{};
    const std::uint8_t rom = panel::glyphs::icon_glyph(icon, rows);
    const bool inside = model_.inside(column, line);
    // An icon with a ROM code needs only a cell on the frame; one made of dots needs a slot as
    // well. The panel's answer must match exactly, so both a needless refusal and an impossible
    // success are caught.
    const bool room = inside && (rom != 0 || model_.room_for(column, line, rows));
    if (panel.icon(column, line, icon) != room) {
        violated(room ? "an icon refused with a slot to spare" : "an icon drawn without a slot for it", column, line);
    }
    if (!room) {
        const std::optional<std::uint8_t> now = inside ? panel.wanted(column, line) : std::nullopt;
        if (now && *now != model_.at(column, line).code) {
            violated("a refused icon's cell changed", column, line);
        }
    } else if (rom != 0) {
        expect_rom(panel, column, line, rom, "an icon from the ROM at another code");
    } else {
        expect_drawn(panel, column, line, rows);
    }
}

void CallPlayer::cursor(Input& in, PanelUnderTest& panel) {
    cursor_ = static_cast<panel::Cursor>(in.byte() % 3);
    cursor_column_ = in.coordinate();
    cursor_line_ = in.line();
    panel.cursor(cursor_, cursor_column_, cursor_line_);
}

// A display tries again at most once a second of its clock after a failed flush: each
// flush since is that much later.
void CallPlayer::wait_to_retry() const {
    if (retrying_) {
        bus().advance_clock(panel::retry_interval_ms);
    }
}

void CallPlayer::flush(PanelUnderTest& panel) {
    wait_to_retry();
    // While the board is away a flush must fail and write nothing. retrying_ stays set on this
    // path, so the next flush advances the clock again.
    if (away_ > 0) {
        const std::size_t before = reports();
        if (panel.flush()) {
            violated("a flush with the board away that reports success");
        }
        if (reports() != before) {
            violated("a flush with the board away that sent reports");
        }
        if (--away_ == 0) {
            board_.plug_back_powered_afresh();
        }
        return;
    }
    if (!panel.flush()) {
        violated("a flush with the board there that reports failure");
    }
    retrying_ = false;
    check_panel();
    const std::size_t before = reports();
    // Nothing was asked since the flush above, so this one must succeed without a single writing
    // report.
    if (!panel.flush() || reports() != before) {
        violated("a second flush that sent reports");
    }
}

void CallPlayer::cut_flush(Input& in, PanelUnderTest& panel) {
    if (away_ > 0 || !panel.survives_cuts()) {
        return flush(panel);
    }
    // Picks the write, 1 to 64, at which the board goes: a byte of 4 cuts at the fifth write.
    const int write = in.byte() % 64 + 1;
    const int away = in.byte() % 3 + 1;
    wait_to_retry();
    int writes = 0;
    bool cut = false;
    bus().set_step_hook([&](sim::Step::Kind kind) {
        // The count moves only on write steps, as the kind is tested first.
        if (kind == sim::Step::Kind::write && ++writes == write && !cut) {
            cut = true;
            bus().unplug(board_.id);
        }
    });
    const bool flushed = panel.flush();
    // The hook refers to local variables of this method, so it must be gone before they are.
    bus().set_step_hook(nullptr);
    // The flush made fewer writes than the number picked, so the board never left and the panel
    // must be right as after any other flush.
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
    retrying_ = true;
}

void CallPlayer::expect_rom(const PanelUnderTest& panel, int column, int line, std::uint8_t code, const char* what) {
    // A panel that cannot tell its code skips this comparison; the model is still updated, so the
    // next check of the chip covers the cell.
    const std::optional<std::uint8_t> now = panel.wanted(column, line);
    if (now && *now != code) {
        violated(what, column, line);
    }
    model_.at(column, line) = Look{Look::Kind::rom, code, {}, {}};
}

// A drawn glyph: from a slot not the caller's, the one other cells drawn alike share.
void CallPlayer::expect_drawn(const PanelUnderTest& panel, int column, int line, const panel::GlyphRows& rows) {
    std::optional<int> slot;
    if (const std::optional<std::uint8_t> code = panel.wanted(column, line)) {
        if (*code >= 16 || model_.callers(*code)) {
            violated("a drawn glyph not in a slot of the display's own", column, line);
        }
        slot = *code % panel::custom_slots;
        const Look* alike = model_.drawn_alike(column, line, rows);
        // Tests both directions: equal dots must share one slot, and different dots must not. A
        // matching cell whose slot is not yet known proves nothing and is passed over.
        if ((alike && alike->slot && *alike->slot != *slot) || model_.slot_drawn_otherwise(column, line, *slot, rows)) {
            violated("a drawn glyph in a slot other cells show other dots from", column, line);
        }
    }
    model_.at(column, line) = Look{Look::Kind::drawn, 0, rows, slot};
}

// The reports that write: a caller may ask the board for a port's value to see that it
// still answers (LCDd's module does, once a second), which changes nothing on the panel.
std::size_t CallPlayer::reports() const {
    std::size_t writes = 0;
    for (const std::vector<std::uint8_t>& report : bus().written_reports(board_.id)) {
        // A report too short to hold a command gets 0 and so counts as a write.
        const std::uint8_t command = report.size() > 1 ? report[1] : 0;
        writes += !(command == 0x03 || command == 0x04 || (command >= 0x14 && command <= 0x17));
    }
    return writes;
}

void CallPlayer::check_panel() {
    const sim::Hd44780& chip = board_.board->panel();
    if (!chip.display_on()) {
        violated("the display is off after a flush");
    }
    const panel::Geometry geometry = model_.geometry();
    for (int line = 0; line < geometry.lines; ++line) {
        for (int column = 0; column < geometry.columns; ++column) {
            Look& look = model_.at(column, line);
            const std::uint8_t shown = chip.visible_code(line, column);
            const sim::Glyph dots = sim::glyph_for(shown, chip.cgram());
            switch (look.kind) {
            case Look::Kind::rom:
                if (shown != look.code) {
                    violated("a cell that does not show the character asked for", column, line);
                }
                break;
            case Look::Kind::callers:
                // Codes that differ by a multiple of the slot count show the same slot, so 1 and 9
                // are equal here. The dots are compared too, which catches a slot whose rows were
                // never sent or were overwritten.
                if (shown >= 16 || shown % panel::custom_slots != look.code % panel::custom_slots ||
                    dots != sim::Glyph(model_.callers_rows(look.code))) {
                    violated("a cell that does not show the caller's custom character", column, line);
                }
                break;
            case Look::Kind::drawn:
                if (shown >= 16 || model_.callers(shown) || dots != sim::Glyph(look.rows)) {
                    violated("a bar or icon cell that does not show its dots from a slot of the display's", column,
                             line);
                }
                // A later cell whose slot is still unknown does not conflict here, but it is
                // compared on its own turn, when this cell's slot is already recorded.
                if (model_.slot_drawn_otherwise(column, line, shown % panel::custom_slots, look.rows)) {
                    violated("two drawn glyphs of other dots from one slot", column, line);
                }
                look.slot = shown % panel::custom_slots;
                break;
            }
        }
    }
    // A cursor asked for off the frame must not show at all, so both chip flags are then expected
    // off.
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

}  // namespace fuzz_calls
