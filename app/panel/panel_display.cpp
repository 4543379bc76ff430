#include "panel_display.h"

#include <algorithm>

#include "panel_driver.h"
#include "panel_outlet.h"
#include "panel_script.h"

namespace panel {
namespace {

constexpr std::uint8_t blank = 0x20;
constexpr std::int16_t set_cgram_address = 0x40;
constexpr std::int16_t set_ddram_address = 0x80;

}  // namespace

Display::Display(Geometry geometry, BoardLink& link, PanelState state)
    : geometry_(geometry), link_(link), start_needed_(state == PanelState::unknown) {
    wanted_.fill(blank);
}

void Display::clear() {
    wanted_.fill(blank);
}

void Display::put(int column, int line, std::uint8_t code) {
    if (column < 0 || column >= geometry_.columns || line < 0 || line >= geometry_.lines) {
        return;
    }
    wanted_[index(column, line)] = code;
}

void Display::write(int column, int line, std::string_view codes) {
    for (const char code : codes) {
        put(column++, line, static_cast<std::uint8_t>(code));
    }
}

std::uint8_t Display::wanted(int column, int line) const {
    return wanted_[index(column, line)];
}

void Display::define_character(int slot, const GlyphRows& rows) {
    if (slot < 0 || slot >= custom_slots) {
        return;
    }
    glyphs_wanted_[slot] = rows;
    glyph_defined_[slot] = true;
}

void Display::hbar(int, int, int, int) {}
void Display::vbar(int, int, int, int) {}
bool Display::icon(int, int, Icon) {
    return false;
}

void Display::set_cursor(Cursor cursor, int column, int line) {
    cursor_ = cursor;
    cursor_column_ = column;
    cursor_line_ = line;
}

void Display::forget_panel() {
    reconnect_needed_ = true;
    start_needed_ = true;
    shown_known_ = false;
}

// A plain first version: every changed glyph whole, then every changed cell with its
// address set. The minimal flush replaces it.
bool Display::flush() {
    forget_panel_write_failure();
    if (reconnect_needed_) {
        if (!link_.reconnect()) {
            return false;
        }
        reconnect_needed_ = false;
    }
    if (start_needed_) {
        panel_script::start();
        shown_.fill(blank);
        shown_known_ = true;
        glyph_shown_known_.fill(false);
        start_needed_ = false;
    }
    for (int slot = 0; slot < custom_slots; ++slot) {
        if (glyph_defined_[slot] && (!glyph_shown_known_[slot] || glyphs_shown_[slot] != glyphs_wanted_[slot])) {
            lcd_write_instruction(static_cast<std::int16_t>(set_cgram_address + slot * glyph_rows));
            for (const std::uint8_t row : glyphs_wanted_[slot]) {
                lcd_write_data(row);
            }
            glyphs_shown_[slot] = glyphs_wanted_[slot];
            glyph_shown_known_[slot] = true;
        }
    }
    for (int line = 0; line < geometry_.lines; ++line) {
        for (int column = 0; column < geometry_.columns; ++column) {
            const int cell = index(column, line);
            if (shown_known_ && shown_[cell] == wanted_[cell]) {
                continue;
            }
            lcd_write_instruction(static_cast<std::int16_t>(set_ddram_address + cell_address(geometry_, column, line)));
            lcd_write_data(wanted_[cell]);
            shown_[cell] = wanted_[cell];
        }
    }
    shown_known_ = true;
    if (panel_write_failed()) {
        reconnect_needed_ = true;
        start_needed_ = true;
        shown_known_ = false;
        return false;
    }
    return true;
}

}  // namespace panel
