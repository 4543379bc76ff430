// What a caller of the panel display has asked for, cell by cell, told as what each cell
// must look like: a ROM character, one of the caller's custom characters, or a glyph the
// display draws itself (a bar's partial cell, an icon), with the dots it must show. Kept
// from the calls alone, apart from how the display chooses slots: the one thing taken
// from the display is the slot a drawn glyph went to, once known, so that a later
// definition of that slot by the caller is followed.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "panel_display.h"

namespace fuzz_model {

namespace panel = morvel::panel;

struct Look {
    enum class Kind { rom, callers, drawn } kind = Kind::rom;
    std::uint8_t code = ' ';     // rom: the code; callers: the code in the frame (0 to 15)
    panel::GlyphRows rows{};     // drawn: the dots
    std::optional<int> slot;     // drawn: the slot, once known
};

class DisplayModel {
public:
    explicit DisplayModel(panel::Geometry geometry) : geometry_(geometry) {}

    panel::Geometry geometry() const { return geometry_; }
    bool inside(int column, int line) const {
        return column >= 0 && column < geometry_.columns && line >= 0 && line < geometry_.lines;
    }
    Look& at(int column, int line) { return cells_[index(column, line)]; }
    const Look& at(int column, int line) const { return cells_[index(column, line)]; }
    bool callers(int slot) const { return callers_[static_cast<std::size_t>(slot % panel::custom_slots)]; }
    const panel::GlyphRows& callers_rows(int slot) const {
        return callers_rows_[static_cast<std::size_t>(slot % panel::custom_slots)];
    }

    void clear() { cells_.fill(Look{}); }
    void put(int column, int line, std::uint8_t code);
    // Needs every drawn cell's slot known: a cell drawn from the slot shows the caller's
    // glyph from then on.
    void define(int slot, const panel::GlyphRows& rows);
    bool slots_known() const;

    // Whether a drawn glyph of these dots can go to the cell: another cell drawn alike,
    // whose slot it shares, or a slot neither the caller's nor drawn in another cell.
    bool room_for(int column, int line, const panel::GlyphRows& rows) const;
    // Another cell of the frame drawn with these dots, if any.
    const Look* drawn_alike(int column, int line, const panel::GlyphRows& rows) const;
    // Whether another cell of the frame is drawn from this slot with other dots.
    bool slot_drawn_otherwise(int column, int line, int slot, const panel::GlyphRows& rows) const;

private:
    std::size_t index(int column, int line) const {
        return static_cast<std::size_t>(line * geometry_.columns + column);
    }

    panel::Geometry geometry_;
    std::array<Look, panel::max_cells> cells_{};
    std::array<bool, panel::custom_slots> callers_{};
    std::array<panel::GlyphRows, panel::custom_slots> callers_rows_{};
};

// A bar's partial cell, as a person reads it: `lit` fifths lit from the left, or `lit`
// eighths lit from the bottom.
panel::GlyphRows partial_bar_cell(int lit, bool vertical);

}  // namespace fuzz_model
