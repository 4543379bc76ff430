/*
 * Holds the look expected of each cell and works out from it which custom slots are taken. put and
 * define record the caller's own characters, while the queries tell whether a drawn glyph still
 * finds a slot and whether two cells conflict over one. The queries leave out the cell being
 * drawn, because its present look gives way to the new one.
 */
#include "display_model.h"

namespace fuzz_model {

void DisplayModel::put(int column, int line, std::uint8_t code) {
    if (inside(column, line)) {
        at(column, line) = Look{code < 16 ? Look::Kind::callers : Look::Kind::rom, code, {}, {}};
    }
}

void DisplayModel::define(int slot, const panel::GlyphRows& rows) {
    if (slot < 0 || slot >= 16) {
        return;
    }
    // Codes 8 to 15 name the same eight slots of the HD44780 again, so defining 9 takes slot 1.
    const int owned = slot % panel::custom_slots;
    callers_[static_cast<std::size_t>(owned)] = true;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        // A row has five dots, so a given 0xFF is kept as 0x1F and can be compared with what the
        // chip shows.
        callers_rows_[static_cast<std::size_t>(owned)][row] = rows[row] & 0x1F;
    }
    for (Look& look : cells_) {
        if (look.kind == Look::Kind::drawn && look.slot == owned) {
            look = Look{Look::Kind::callers, static_cast<std::uint8_t>(owned), {}, {}};
        }
    }
}

bool DisplayModel::slots_known() const {
    for (int cell = 0; cell < geometry_.cells(); ++cell) {
        const Look& look = cells_[static_cast<std::size_t>(cell)];
        if (look.kind == Look::Kind::drawn && !look.slot) {
            return false;
        }
    }
    return true;
}

const Look* DisplayModel::drawn_alike(int column, int line, const panel::GlyphRows& rows) const {
    for (int cell = 0; cell < geometry_.cells(); ++cell) {
        const Look& look = cells_[static_cast<std::size_t>(cell)];
        if (cell != static_cast<int>(index(column, line)) && look.kind == Look::Kind::drawn && look.rows == rows) {
            return &look;
        }
    }
    return nullptr;
}

bool DisplayModel::slot_drawn_otherwise(int column, int line, int slot, const panel::GlyphRows& rows) const {
    for (int cell = 0; cell < geometry_.cells(); ++cell) {
        const Look& look = cells_[static_cast<std::size_t>(cell)];
        // A cell whose slot is still unknown never equals the slot asked about, so it raises no
        // conflict.
        if (cell != static_cast<int>(index(column, line)) && look.kind == Look::Kind::drawn && look.slot == slot &&
            look.rows != rows) {
            return true;
        }
    }
    return false;
}

bool DisplayModel::room_for(int column, int line, const panel::GlyphRows& rows) const {
    if (drawn_alike(column, line, rows)) {
        return true;
    }
    // Cells drawn alike share one slot: count the distinct glyphs.
    int taken = 0;
    for (int slot = 0; slot < panel::custom_slots; ++slot) {
        taken += callers_[static_cast<std::size_t>(slot)];
    }
    for (int cell = 0; cell < geometry_.cells(); ++cell) {
        const Look& look = cells_[static_cast<std::size_t>(cell)];
        if (cell == static_cast<int>(index(column, line)) || look.kind != Look::Kind::drawn) {
            continue;
        }
        bool first = true;
        for (int before = 0; before < cell; ++before) {
            const Look& earlier = cells_[static_cast<std::size_t>(before)];
            // A glyph counts only at its first cell, and the target cell does not count as an
            // earlier one. Dots A, B, A elsewhere add 1, 1 and 0.
            first = first && !(before != static_cast<int>(index(column, line)) &&
                               earlier.kind == Look::Kind::drawn && earlier.rows == look.rows);
        }
        taken += first;
    }
    // Three caller slots and four distinct glyphs make 7 of 8, which leaves room; a fifth glyph
    // would not.
    return taken < panel::custom_slots;
}

panel::GlyphRows partial_bar_cell(int lit, bool vertical) {
    panel::GlyphRows rows{};
    for (int row = 0; row < panel::glyph_rows; ++row) {
        if (vertical) {
            rows[static_cast<std::size_t>(row)] = row >= panel::glyph_rows - lit ? 0x1F : 0x00;
        } else {
            // For two lit fifths, 0x1F >> 2 is 0x07, and its complement within five bits is 0x18,
            // the two leftmost dots.
            rows[static_cast<std::size_t>(row)] = static_cast<std::uint8_t>(0x1F & ~(0x1F >> lit));
        }
    }
    return rows;
}

}  // namespace fuzz_model
