// Which custom-character slot a bar or an icon takes, and which dots it lights, read from
// what the emulated panel shows: a slot the caller defined is never taken, even while no
// cell shows it; among the slots bars and icons hold, the one used longest ago goes first;
// a partial bar cell lights its dots from the left across, from the bottom up; a big clock
// loads each of its shapes once and keeps it while the digits change.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>

#include "big_digits.h"
#include "case_names.h"
#include "character_rom.h"
#include "find_again_link.h"
#include "fresh_library.h"
#include "panel_display.h"
#include "panel_driver.h"
#include "simulated_bus.h"
#include "tessel.h"
#include "usbio_board.h"

namespace {

using namespace morvel;
using panel::GlyphRows;
using panel::Icon;

class PanelSlots : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::load_library_afresh();
        sim::SimulatedBus::instance().plug({.vendor_id = 0x1352, .product_id = 0x0100, .endpoint = board_});
        ASSERT_TRUE(board_->panel().set_glass(20, 2));
    }

    // The dots the panel shows at a cell, from its ROM or its CGRAM.
    sim::Glyph shown(int column, int line) const {
        return sim::glyph_for(board_->panel().visible_code(line, column), board_->panel().cgram());
    }
    // The slot a cell shows, or -1 for a ROM character.
    int slot_shown(int column, int line) const {
        const std::uint8_t code = board_->panel().visible_code(line, column);
        return code < 16 ? code % 8 : -1;
    }

    std::shared_ptr<sim::UsbIoBoard> board_ = std::make_shared<sim::UsbIoBoard>();
    test_support::FindAgainLink link_;
    panel::Display display_{{20, 2}, link_, panel::PanelBus(0)};
};

// The icons the ROM lacks, each drawn from a slot of its own.
constexpr Icon custom_icons[] = {Icon::heart_open,   Icon::heart_filled, Icon::arrow_up,      Icon::arrow_down,
                                 Icon::checkbox_off, Icon::checkbox_on,  Icon::checkbox_gray, Icon::ellipsis};

constexpr GlyphRows callers_glyph{0x1F, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0x1F, 0x00};

TEST_F(PanelSlots, ASlotTheCallerDefinedIsNeverTakenWhileNoCellShowsIt) {
    display_.define_character(3, callers_glyph);  // defined, shown nowhere yet
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(display_.icon(i, 0, custom_icons[i]), i < 7) << "icon " << i << ": seven slots are free";
    }
    // A bar's partial cell finds no slot either: half full or more shows the full block.
    display_.hbar(10, 0, 1, 600);
    display_.vbar(11, 0, 1, 250);
    ASSERT_TRUE(display_.flush());
    for (int column = 0; column < 20; ++column) {
        EXPECT_NE(slot_shown(column, 0), 3) << "column " << column;
    }
    EXPECT_EQ(board_->panel().visible_code(0, 10), 0xFF);
    EXPECT_EQ(board_->panel().visible_code(0, 11), ' ');

    // A later frame of other bars and icons leaves it alone too, and the caller's glyph is
    // what the slot shows once a cell asks for it.
    display_.clear();
    for (int lit = 1; lit < 8; ++lit) {
        display_.vbar(lit, 1, 1, lit * 125);
    }
    display_.put(19, 1, 3);
    ASSERT_TRUE(display_.flush());
    for (int lit = 1; lit < 8; ++lit) {
        EXPECT_NE(slot_shown(lit, 1), 3) << "bar cell " << lit;
    }
    EXPECT_EQ(shown(19, 1), sim::Glyph(callers_glyph));
}

TEST_F(PanelSlots, TheSlotUsedLongestAgoIsTheFirstTakenForANewGlyph) {
    // Eight icons hold all eight slots, used in this order.
    std::array<int, 8> slot_of{};
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(display_.icon(i, 0, custom_icons[i]));
    }
    ASSERT_TRUE(display_.flush());
    for (int i = 0; i < 8; ++i) {
        slot_of[static_cast<std::size_t>(i)] = slot_shown(i, 0);
        ASSERT_GE(slot_of[static_cast<std::size_t>(i)], 0);
    }
    // The next frame uses the fourth and then the first again: the order of use is now
    // second, third, fifth, sixth, seventh, eighth, fourth, first.
    display_.clear();
    ASSERT_TRUE(display_.icon(0, 1, custom_icons[3]));
    ASSERT_TRUE(display_.icon(1, 1, custom_icons[0]));
    ASSERT_TRUE(display_.flush());
    EXPECT_EQ(slot_shown(0, 1), slot_of[3]) << "the slot already showing the icon";
    EXPECT_EQ(slot_shown(1, 1), slot_of[0]);

    // Three glyphs no slot holds take the slots of the second, third and fifth icons.
    display_.clear();
    display_.hbar(0, 0, 1, 200);
    display_.hbar(1, 0, 1, 400);
    display_.hbar(2, 0, 1, 600);
    ASSERT_TRUE(display_.flush());
    EXPECT_EQ(slot_shown(0, 0), slot_of[1]);
    EXPECT_EQ(slot_shown(1, 0), slot_of[2]);
    EXPECT_EQ(slot_shown(2, 0), slot_of[4]);
}

struct PartialCell {
    std::string name;
    bool vertical;
    int promille;  // of a one-cell bar
    sim::Glyph dots;  // bit 4 the leftmost dot
};

void PrintTo(const PartialCell& cell, std::ostream* out) {
    *out << cell.name;
}

class PartialBarCell : public PanelSlots, public ::testing::WithParamInterface<PartialCell> {};

TEST_P(PartialBarCell, LightsItsDotsFromTheLeftAcrossOrFromTheBottomUp) {
    const PartialCell& cell = GetParam();
    if (cell.vertical) {
        display_.vbar(4, 1, 1, cell.promille);
    } else {
        display_.hbar(4, 1, 1, cell.promille);
    }
    ASSERT_TRUE(display_.flush());
    ASSERT_GE(slot_shown(4, 1), 0) << "a partial cell is a custom character";
    EXPECT_EQ(shown(4, 1), cell.dots);
}

constexpr std::uint8_t lit = 0x1F;

INSTANTIATE_TEST_SUITE_P(
    PanelSlots, PartialBarCell,
    ::testing::Values(
        PartialCell{"OneFifthAcross", false, 200, sim::Glyph{0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10}},
        PartialCell{"TwoFifthsAcross", false, 400, sim::Glyph{0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18}},
        PartialCell{"ThreeFifthsAcross", false, 600, sim::Glyph{0x1C, 0x1C, 0x1C, 0x1C, 0x1C, 0x1C, 0x1C, 0x1C}},
        PartialCell{"FourFifthsAcross", false, 800, sim::Glyph{0x1E, 0x1E, 0x1E, 0x1E, 0x1E, 0x1E, 0x1E, 0x1E}},
        PartialCell{"OneEighthUp", true, 125, sim::Glyph{0, 0, 0, 0, 0, 0, 0, lit}},
        PartialCell{"ThreeEighthsUp", true, 375, sim::Glyph{0, 0, 0, 0, 0, lit, lit, lit}},
        PartialCell{"HalfUp", true, 500, sim::Glyph{0, 0, 0, 0, lit, lit, lit, lit}},
        PartialCell{"SevenEighthsUp", true, 875, sim::Glyph{0, lit, lit, lit, lit, lit, lit, lit}}),
    test_support::case_name);

// A clock of big digits, HH:MM:SS where the panel has the room for it (else HH:MM), its
// colons shown on odd seconds, run second by second from 11:29:38. Its first frame needs
// no bar at the top (no 0 or 7 in it); that shape first comes at 11:29:40 (and on a panel
// without seconds at 11:30), while the colons are away. Each shape is written to a slot
// once, when it first comes: no slot's dots change a second time.
struct ClockPanel {
    std::string name;
    panel::Geometry geometry;
    int shapes;  // custom characters its digits and colon take
};

void PrintTo(const ClockPanel& clock, std::ostream* out) {
    *out << clock.name;
}

class BigClockSlots : public ::testing::TestWithParam<ClockPanel> {
protected:
    void SetUp() override {
        test_support::load_library_afresh();
        sim::SimulatedBus::instance().plug({.vendor_id = 0x1352, .product_id = 0x0100, .endpoint = board_});
        ASSERT_TRUE(board_->panel().set_glass(GetParam().geometry.columns, GetParam().geometry.lines));
    }

    // Digits three cells wide, colons one.
    void draw_clock(int seconds_of_day) {
        const bool with_seconds = GetParam().geometry.columns >= 20;
        const int fields[] = {seconds_of_day / 3600, seconds_of_day / 60 % 60, seconds_of_day % 60};
        const bool colon = seconds_of_day % 2 == 1;
        display_.clear();
        int column = 0;
        for (int field = 0; field < (with_seconds ? 3 : 2); ++field) {
            if (field > 0) {
                if (colon) {
                    EXPECT_TRUE(panel::big_digits::draw(display_, column, panel::big_digits::colon));
                }
                column += 1;
            }
            EXPECT_TRUE(panel::big_digits::draw(display_, column, fields[field] / 10));
            EXPECT_TRUE(panel::big_digits::draw(display_, column + 3, fields[field] % 10));
            column += 6;
        }
    }

    std::shared_ptr<sim::UsbIoBoard> board_ = std::make_shared<sim::UsbIoBoard>();
    test_support::FindAgainLink link_;
    panel::Display display_{GetParam().geometry, link_, panel::PanelBus(0)};
};

TEST_P(BigClockSlots, EachShapeIsWrittenOnceWhileTheDigitsChange) {
    std::array<std::uint8_t, sim::Hd44780::cgram_size> before = board_->panel().cgram();
    std::array<int, panel::custom_slots> changes{};
    const int start = 11 * 3600 + 29 * 60 + 38;
    for (int at = start; at < start + 200; ++at) {
        draw_clock(at);
        ASSERT_TRUE(display_.flush());
        const std::array<std::uint8_t, sim::Hd44780::cgram_size>& now = board_->panel().cgram();
        for (int slot = 0; slot < panel::custom_slots; ++slot) {
            const auto first = static_cast<std::ptrdiff_t>(slot * panel::glyph_rows);
            if (!std::equal(now.begin() + first, now.begin() + first + panel::glyph_rows, before.begin() + first)) {
                char time[16];
                std::snprintf(time, sizeof time, "%02d:%02d:%02d", at / 3600, at / 60 % 60, at % 60);
                ASSERT_LT(++changes[static_cast<std::size_t>(slot)], 2) << "slot " << slot << " written again at " << time;
            }
        }
        before = now;
    }
    int loaded = 0;
    for (const int count : changes) {
        loaded += count;
    }
    EXPECT_EQ(loaded, GetParam().shapes);
}

INSTANTIATE_TEST_SUITE_P(PanelSlots, BigClockSlots,
                         ::testing::Values(ClockPanel{"TwoLinesWithSeconds", {20, 2}, 4},
                                           ClockPanel{"TwoLinesMinutes", {16, 2}, 4},
                                           ClockPanel{"FourLinesWithSeconds", {20, 4}, 3}),
                         test_support::case_name);

}  // namespace
