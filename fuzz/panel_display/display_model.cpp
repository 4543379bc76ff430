#include "display_model.h"

namespace fuzz_model {

DisplayModel::DisplayModel(panel::Geometry geometry) : geometry_(geometry) {}

bool DisplayModel::inside(int column, int line) const {
    return column >= 0 && column < geometry_.columns && line >= 0 && line < geometry_.lines;
}

void DisplayModel::clear() {
    cells_.fill(Look{});
}

void DisplayModel::put(int column, int line, std::uint8_t code) {
    if (!inside(column, line)) {
        return;
    }
    cells_[index(column, line)] = Look{code < 16 ? Look::Kind::callers : Look::Kind::rom, code, {}};
}

void DisplayModel::define(int slot, const panel::GlyphRows& rows) {
    if (slot < 0 || slot >= 16) {
        return;
    }
    const int owned = slot % panel::custom_slots;
    callers_[static_cast<std::size_t>(owned)] = true;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        callers_rows_[static_cast<std::size_t>(owned)][row] = rows[row] & 0x1F;
    }
    // A cell drawn from that slot shows the caller's glyph from now on.
    for (Look& look : cells_) {
        if (look.kind == Look::Kind::drawn && look.code % panel::custom_slots == owned) {
            look.kind = Look::Kind::callers;
        }
    }
}

std::optional<int> DisplayModel::drawn_slot(int column, int line, const panel::GlyphRows& rows) const {
    for (int cell = 0; cell < geometry_.cells(); ++cell) {
        const Look& look = cells_[static_cast<std::size_t>(cell)];
        if (cell != static_cast<int>(index(column, line)) && look.kind == Look::Kind::drawn && look.rows == rows) {
            return look.code % panel::custom_slots;
        }
    }
    return std::nullopt;
}

bool DisplayModel::slot_drawn_elsewhere(int column, int line, int slot) const {
    for (int cell = 0; cell < geometry_.cells(); ++cell) {
        const Look& look = cells_[static_cast<std::size_t>(cell)];
        if (cell != static_cast<int>(index(column, line)) && look.kind == Look::Kind::drawn &&
            look.code % panel::custom_slots == slot) {
            return true;
        }
    }
    return false;
}

bool DisplayModel::room_for(int column, int line, const panel::GlyphRows& rows) const {
    if (drawn_slot(column, line, rows)) {
        return true;
    }
    for (int slot = 0; slot < panel::custom_slots; ++slot) {
        if (!callers_[static_cast<std::size_t>(slot)] && !slot_drawn_elsewhere(column, line, slot)) {
            return true;
        }
    }
    return false;
}

panel::GlyphRows partial_bar_cell(int lit, bool vertical) {
    panel::GlyphRows rows{};
    for (int row = 0; row < panel::glyph_rows; ++row) {
        if (vertical) {
            rows[static_cast<std::size_t>(row)] = row >= panel::glyph_rows - lit ? 0x1F : 0x00;
        } else {
            rows[static_cast<std::size_t>(row)] = static_cast<std::uint8_t>(0x1F & ~(0x1F >> lit));
        }
    }
    return rows;
}

}  // namespace fuzz_model
