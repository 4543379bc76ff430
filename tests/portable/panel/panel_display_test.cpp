// The panel display over the real driver and library core, the simulated bus and the
// emulated board: the exact reports of small changes, random frames on every geometry
// shown dot for dot at the fewest reports there are, and a board that goes away in the
// middle of a flush and comes back.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "case_names.h"
#include "cheapest_flush.h"
#include "find_again_link.h"
#include "flush_plan.h"
#include "fresh_library.h"
#include "panel_display.h"
#include "panel_driver.h"
#include "simulated_bus.h"
#include "tessel.h"
#include "usbio_board.h"

namespace {

using namespace morvel;
using panel::Cursor;
using panel::Geometry;
using panel::GlyphRows;

// A report as (command, value): 0x02 writes port 1, 0x13 hands a byte to the panel.
struct Report {
    int command;
    int value;
    bool operator==(const Report&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Report& report) {
    return out << (report.command == 0x02 ? "port1 " : report.command == 0x13 ? "byte " : "cmd? ") << std::hex
               << "0x" << report.value << std::dec;
}

Report port1(int image) {
    return {0x02, image};
}
Report byte(int value) {
    return {0x13, value};
}

// Finds the board again through the library, as every caller of the display does.
class PanelDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::load_library_afresh();
        board_ = std::make_shared<sim::UsbIoBoard>();
        seen_ = 0;
        waits_seen_ = 0;
        board_id_ = bus().plug({.vendor_id = 0x1352, .product_id = 0x0100, .endpoint = board_});
    }

    static sim::SimulatedBus& bus() { return sim::SimulatedBus::instance(); }
    sim::Hd44780& panel() { return board_->panel(); }

    std::unique_ptr<panel::Display> make_display(Geometry geometry) {
        EXPECT_TRUE(panel().set_glass(geometry.columns, geometry.lines));
        return std::make_unique<panel::Display>(geometry, link_, panel::PanelBus(0));
    }

    // The reports written since the last call.
    std::vector<Report> sent() {
        const auto reports = bus().written_reports(board_id_);
        std::vector<Report> fresh;
        for (std::size_t i = seen_; i < reports.size(); ++i) {
            fresh.push_back({reports[i][1], reports[i][2]});
        }
        seen_ = reports.size();
        return fresh;
    }

    // The milliseconds the panel was waited for since the last call.
    int waited_ms() {
        const auto waits = bus().steps_of(sim::Step::Kind::wait);
        int total = 0;
        for (std::size_t i = waits_seen_; i < waits.size(); ++i) {
            total += static_cast<int>(waits[i].value);
        }
        waits_seen_ = waits.size();
        return total;
    }

    int panel_starts() const {
        int starts = 0;
        for (const sim::Step& step : bus().steps_of(sim::Step::Kind::wait)) {
            starts += step.value == 6;  // the middle wait of the init, once a start
        }
        return starts;
    }

    std::shared_ptr<sim::UsbIoBoard> board_ = std::make_shared<sim::UsbIoBoard>();
    int board_id_ = -1;
    std::size_t seen_ = 0;
    std::size_t waits_seen_ = 0;
    test_support::FindAgainLink link_;
};

// A 16x2 frame the tests change a little: both lines full.
std::unique_ptr<panel::Display> with_base_frame(std::unique_ptr<panel::Display> display) {
    display->write(0, 0, "0123456789ABCDEF");
    display->write(0, 1, "ghijklmnopqrstuv");
    EXPECT_TRUE(display->flush());
    return display;
}

TEST_F(PanelDisplay, FirstFlushStartsThePanelThenWritesTheFrame) {
    auto display = make_display({16, 2});
    display->write(0, 0, "Hi");
    display->write(14, 1, "42");
    ASSERT_TRUE(display->flush());
    const std::vector<Report> expected{
        // The start: the driver's init with the auxiliary line raised, then the idle write.
        port1(10), byte(0x30), byte(0x30), byte(0x30), byte(0x38), byte(0x0C), byte(0x01), byte(0x06), port1(0),
        // The counter stands at 0x00 after the clear: "Hi" needs no address; the image is
        // still 10, so RS is written either way.
        port1(9), byte('H'), byte('i'),
        port1(8), byte(0xCE), port1(9), byte('4'), byte('2')};
    EXPECT_EQ(sent(), expected);
    EXPECT_EQ(panel().line_text(0), "Hi              ");
    EXPECT_EQ(panel().line_text(1), "              42");
    EXPECT_EQ(panel_starts(), 1);
}

TEST_F(PanelDisplay, APanelStartedByTheCallerGetsEveryCellAndTheCursorModeAtFirst) {
    panel::Display display({16, 2}, link_, panel::PanelBus(0), panel::PanelState::started);
    display.write(0, 0, "Hi");
    ASSERT_TRUE(display.flush());
    // Its cells unknown and the frame mostly blank: a clear sets them all, then the cursor
    // mode and the two letters.
    const std::vector<Report> expected{port1(8), byte(0x01), byte(0x0C), port1(9), byte('H'), byte('i')};
    EXPECT_EQ(sent(), expected);
    EXPECT_EQ(waited_ms(), 2);
    EXPECT_EQ(panel().line_text(0), "Hi              ");
    EXPECT_EQ(panel_starts(), 0) << "no start of its own";
    EXPECT_EQ(link_.calls, 0);
}

// Cells changed on line 0 of the full base frame, after which the counter stands at 0x50.
struct SmallChange {
    const char* name;
    std::vector<int> columns;  // changed to 'x' on line 0
    std::vector<Report> reports;
};

TEST_F(PanelDisplay, SmallChangesSendExactlyTheseReports) {
    const SmallChange cases[] = {
        {"one cell", {5}, {port1(8), byte(0x85), port1(9), byte('x')}},
        {"gap of 1 resent", {2, 4}, {port1(8), byte(0x82), port1(9), byte('x'), byte('3'), byte('x')}},
        {"gap of 2 resent", {2, 5}, {port1(8), byte(0x82), port1(9), byte('x'), byte('3'), byte('4'), byte('x')}},
        {"gap of 3: a tie, the run goes on",
         {2, 6},
         {port1(8), byte(0x82), port1(9), byte('x'), byte('3'), byte('4'), byte('5'), byte('x')}},
        {"gap of 4: a new address",
         {2, 7},
         {port1(8), byte(0x82), port1(9), byte('x'), port1(8), byte(0x87), port1(9), byte('x')}},
    };
    for (const SmallChange& c : cases) {
        SetUp();
        auto display = with_base_frame(make_display({16, 2}));
        sent();
        for (const int column : c.columns) {
            display->put(column, 0, 'x');
        }
        ASSERT_TRUE(display->flush()) << c.name;
        EXPECT_EQ(sent(), c.reports) << c.name;
        EXPECT_EQ(display->planned_reports(), static_cast<int>(c.reports.size())) << c.name;
        for (int column = 0; column < 16; ++column) {
            EXPECT_EQ(panel().visible_code(0, column), display->wanted(column, 0)) << c.name << " column " << column;
        }
    }
}

TEST_F(PanelDisplay, WritingOnWhereTheCounterStandsNeedsNoAddress) {
    auto display = with_base_frame(make_display({16, 2}));
    display->put(5, 0, 'x');
    ASSERT_TRUE(display->flush());
    sent();
    display->put(6, 0, 'y');  // the counter stands at 0x06 now
    ASSERT_TRUE(display->flush());
    EXPECT_EQ(sent(), (std::vector<Report>{byte('y')}));
    ASSERT_TRUE(display->flush());
    EXPECT_EQ(sent(), std::vector<Report>{}) << "nothing changed, nothing sent";
}

TEST_F(PanelDisplay, AWholeLineIsOneRun) {
    auto display = with_base_frame(make_display({16, 2}));
    sent();
    display->write(0, 1, "ABCDEFGHIJKLMNOP");
    ASSERT_TRUE(display->flush());
    std::vector<Report> expected{port1(8), byte(0xC0), port1(9)};
    for (const char c : std::string("ABCDEFGHIJKLMNOP")) {
        expected.push_back(byte(c));
    }
    EXPECT_EQ(sent(), expected);
    EXPECT_EQ(panel().line_text(1), "ABCDEFGHIJKLMNOP");
}

// On 20x4 line 0 runs on into line 2 in the controller's memory, and line 2 into line 1.
TEST_F(PanelDisplay, LinesThatFollowEachOtherInMemoryAreOneRun) {
    auto display = make_display({20, 4});
    ASSERT_TRUE(display->flush());
    sent();
    display->put(19, 0, 'a');
    display->put(0, 2, 'b');
    display->put(19, 2, 'c');
    display->put(0, 1, 'd');
    ASSERT_TRUE(display->flush());
    EXPECT_EQ(sent(), (std::vector<Report>{port1(8), byte(0x80 | 0x13), port1(9), byte('a'), byte('b'), port1(8),
                                           byte(0x80 | 0x27), port1(9), byte('c'), byte('d')}));
    EXPECT_EQ(panel().visible_code(0, 19), 'a');
    EXPECT_EQ(panel().visible_code(2, 0), 'b');
    EXPECT_EQ(panel().visible_code(2, 19), 'c');
    EXPECT_EQ(panel().visible_code(1, 0), 'd');

    // Line 3 ends at 0x67, where the counter wraps round to 0x00, the start of line 0.
    display->put(19, 3, 'e');
    display->put(0, 0, 'f');
    ASSERT_TRUE(display->flush());
    EXPECT_EQ(sent(), (std::vector<Report>{port1(8), byte(0x80 | 0x67), port1(9), byte('e'), byte('f')}));
    EXPECT_EQ(panel().visible_code(3, 19), 'e');
    EXPECT_EQ(panel().visible_code(0, 0), 'f');
}

constexpr GlyphRows glyph_a{0x1F, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1F};
constexpr GlyphRows glyph_b{0x1F, 0x11, 0x0A, 0x11, 0x11, 0x04, 0x11, 0x1F};  // rows 2 and 5 differ

TEST_F(PanelDisplay, ACustomCharacterRedefinedWhileShownRewritesOnlyItsChangedRows) {
    auto display = with_base_frame(make_display({16, 2}));
    display->define_character(0, glyph_a);
    display->put(3, 1, 0);
    ASSERT_TRUE(display->flush());
    sent();
    display->define_character(0, glyph_b);
    ASSERT_TRUE(display->flush());
    // Rows 2 to 5: the two rows between are resent; the cell is not touched.
    EXPECT_EQ(sent(), (std::vector<Report>{port1(8), byte(0x42), port1(9), byte(0x0A), byte(0x11), byte(0x11),
                                           byte(0x04)}));
    for (int row = 0; row < 8; ++row) {
        EXPECT_EQ(panel().cgram()[static_cast<std::size_t>(row)], glyph_b[static_cast<std::size_t>(row)]);
    }
    EXPECT_EQ(panel().visible_code(1, 3), 0);

    // The counter is in CGRAM now: the next character sets a DDRAM address first.
    display->put(4, 1, 'Z');
    ASSERT_TRUE(display->flush());
    EXPECT_EQ(sent(), (std::vector<Report>{port1(8), byte(0xC4), port1(9), byte('Z')}));

    // Defining a slot with the rows it has sends nothing.
    display->define_character(0, glyph_b);
    ASSERT_TRUE(display->flush());
    EXPECT_EQ(sent(), std::vector<Report>{});
}

// Garbage that reached the panel behind the display's back (here: characters, a CGRAM row
// and a function set for one line written straight through the library) stays until the
// display rewrites everything: then the panel is started once more and every cell and the
// glyph the frame shows go out again.
TEST_F(PanelDisplay, RewriteAllHealsAPanelThatTookInGarbage) {
    auto display = with_base_frame(make_display({16, 2}));
    display->define_character(1, glyph_a);
    display->put(5, 0, 1);
    ASSERT_TRUE(display->flush());
    const int starts = panel_starts();
    uio_out(1, 8, 0, 0);
    uio_out(3, 0x80 | 0x42, 1, 0);  // DDRAM 0x42: line 1, column 2
    uio_out(1, 9, 0, 0);
    uio_out(3, '#', 1, 0);
    uio_out(1, 8, 0, 0);
    uio_out(3, 0x40 | 8, 1, 0);  // CGRAM row 0 of slot 1
    uio_out(1, 9, 0, 0);
    uio_out(3, 0x1F, 1, 0);
    uio_out(1, 8, 0, 0);
    uio_out(3, 0x30, 1, 0);  // function set: one line
    sent();
    ASSERT_TRUE(display->flush());
    EXPECT_EQ(sent(), std::vector<Report>{});
    EXPECT_NE(panel().line_text(1), "ghijklmnopqrstuv");  // one line now, and a # in it

    display->rewrite_all();
    ASSERT_TRUE(display->flush());
    EXPECT_GE(sent().size(), 32u + 8u);
    EXPECT_EQ(panel_starts(), starts + 1);
    EXPECT_EQ(panel().line_text(1), "ghijklmnopqrstuv");
    EXPECT_EQ(panel().visible_code(0, 5), 1);
    for (int row = 0; row < 8; ++row) {
        EXPECT_EQ(panel().cgram()[static_cast<std::size_t>(8 + row)], glyph_a[static_cast<std::size_t>(row)]);
    }
    // Once rewritten, the panel is known again: nothing more goes out.
    ASSERT_TRUE(display->flush());
    EXPECT_EQ(sent(), std::vector<Report>{});
}

TEST_F(PanelDisplay, ASlotNoCellShowsIsNotWritten) {
    auto display = with_base_frame(make_display({16, 2}));
    sent();
    display->define_character(2, glyph_a);
    ASSERT_TRUE(display->flush());
    EXPECT_EQ(sent(), std::vector<Report>{});
    display->put(0, 0, 0x0A);  // code 0x0A shows slot 2 as well
    ASSERT_TRUE(display->flush());
    std::vector<Report> expected{port1(8), byte(0x40 + 16), port1(9)};
    for (const std::uint8_t row : glyph_a) {
        expected.push_back(byte(row));
    }
    expected.insert(expected.end(), {port1(8), byte(0x80), port1(9), byte(0x0A)});
    EXPECT_EQ(sent(), expected);
}

struct CursorCase {
    const char* name;
    Cursor cursor;
    int control;  // display control the panel gets
};

TEST_F(PanelDisplay, TheCursorIsShownThroughDisplayControlAndTheFinalAddress) {
    const CursorCase cases[] = {{"underline", Cursor::underline, 0x0E}, {"block", Cursor::block, 0x0D}};
    for (const CursorCase& c : cases) {
        SetUp();
        auto display = with_base_frame(make_display({16, 2}));
        sent();
        display->set_cursor(c.cursor, 7, 1);
        ASSERT_TRUE(display->flush());
        EXPECT_EQ(sent(), (std::vector<Report>{port1(8), byte(c.control), byte(0xC7)})) << c.name;
        int line = -1;
        int column = -1;
        ASSERT_TRUE(panel().cursor_position(line, column));
        EXPECT_EQ(line, 1);
        EXPECT_EQ(column, 7);
        EXPECT_EQ(panel().cursor_on(), c.cursor == Cursor::underline);
        EXPECT_EQ(panel().blink_on(), c.cursor == Cursor::block);

        // A cell written before the cursor: the run ends where the cursor is to be.
        display->put(6, 1, '*');
        ASSERT_TRUE(display->flush());
        EXPECT_EQ(sent(), (std::vector<Report>{byte(0xC6), port1(9), byte('*')})) << c.name;
        ASSERT_TRUE(panel().cursor_position(line, column));
        EXPECT_EQ(column, 7);

        display->set_cursor(Cursor::off, 0, 0);
        ASSERT_TRUE(display->flush());
        EXPECT_EQ(sent(), (std::vector<Report>{port1(8), byte(0x0C)})) << c.name;
        EXPECT_FALSE(panel().cursor_on());
        EXPECT_FALSE(panel().blink_on());
    }
}

// What the panel shows against what the display was asked for: every cell's code, the
// dots of every custom character a cell shows, and the cursor.
void expect_panel_shows(const sim::Hd44780& panel, const panel::Display& display,
                        const std::array<GlyphRows, 8>& glyphs, Cursor cursor, int cursor_column, int cursor_line,
                        const std::string& where) {
    const Geometry geometry = display.geometry();
    for (int line = 0; line < geometry.lines; ++line) {
        for (int column = 0; column < geometry.columns; ++column) {
            const std::uint8_t code = display.wanted(column, line);
            ASSERT_EQ(panel.visible_code(line, column), code) << where << " at " << column << "," << line;
            if (code < 16) {
                for (int row = 0; row < 8; ++row) {
                    ASSERT_EQ(panel.cgram()[static_cast<std::size_t>((code % 8) * 8 + row)] & 0x1F,
                              glyphs[code % 8][static_cast<std::size_t>(row)])
                        << where << " slot " << code % 8 << " row " << row;
                }
            }
        }
    }
    EXPECT_EQ(panel.cursor_on(), cursor == Cursor::underline) << where;
    EXPECT_EQ(panel.blink_on(), cursor == Cursor::block) << where;
    if (cursor != Cursor::off) {
        int line = -1;
        int column = -1;
        ASSERT_TRUE(panel.cursor_position(line, column)) << where;
        EXPECT_EQ(line, cursor_line) << where;
        EXPECT_EQ(column, cursor_column) << where;
    }
}

// The flush problem as the emulated panel stands, for the exhaustive search: what differs
// from the wanted frame on the glass and in the custom characters cells show.
panel::flush::Problem problem_on_panel(const sim::Hd44780& panel, const panel::Display& display,
                                       const std::array<GlyphRows, 8>& glyphs, Cursor cursor, int cursor_column,
                                       int cursor_line) {
    using namespace panel::flush;
    Problem problem = problem_with_nothing_due();
    const Geometry geometry = display.geometry();
    std::array<bool, 8> shown{};
    for (int line = 0; line < geometry.lines; ++line) {
        for (int column = 0; column < geometry.columns; ++column) {
            const std::uint8_t code = display.wanted(column, line);
            if (panel.visible_code(line, column) != code) {
                problem.ddram.need[static_cast<std::size_t>(ddram_position(panel::cell_address(geometry, column, line)))] =
                    Need::required;
            }
            if (code < 16) {
                shown[code % 8] = true;
            }
        }
    }
    for (int slot = 0; slot < 8; ++slot) {
        for (int row = 0; row < 8 && shown[static_cast<std::size_t>(slot)]; ++row) {
            if ((panel.cgram()[static_cast<std::size_t>(slot * 8 + row)] & 0x1F) != glyphs[slot][row]) {
                problem.cgram.need[static_cast<std::size_t>(slot * 8 + row)] = Need::required;
            }
        }
    }
    problem.counter_space = panel.addressing_cgram() ? Space::cgram : Space::ddram;
    problem.counter = panel.addressing_cgram() ? panel.address_counter() : ddram_position(panel.address_counter());
    problem.last_register = display.bus().control_image == 8 ? Register::instruction
                            : display.bus().control_image == 9 ? Register::data
                                                : Register::unknown;
    if (cursor != Cursor::off) {
        problem.final_position = ddram_position(panel::cell_address(geometry, cursor_column, cursor_line));
    }
    problem.display_control =
        panel.cursor_on() != (cursor == Cursor::underline) || panel.blink_on() != (cursor == Cursor::block);
    // A clear may come first: then the cells the frame wants other than blank are due.
    problem.clear_allowed = true;
    problem.delay_mult = display.bus().delay_mult();
    for (int line = 0; line < geometry.lines; ++line) {
        for (int column = 0; column < geometry.columns; ++column) {
            if (display.wanted(column, line) != ' ') {
                problem.ddram_cleared.need[static_cast<std::size_t>(
                    ddram_position(panel::cell_address(geometry, column, line)))] = Need::required;
            }
        }
    }
    return problem;
}

GlyphRows random_glyph(std::mt19937& random) {
    GlyphRows rows{};
    for (auto& row : rows) {
        row = static_cast<std::uint8_t>(random() & 0x1F);
    }
    return rows;
}

// How the random frames of a run change: a few cells near each other in a full frame, or a
// frame cleared to a few cells (where the controller's clear may pay), and how slow the
// controller is.
struct RandomFrames {
    const char* name;
    bool sparse;
    std::int16_t delay_mult;
    int slots;  // the custom characters the first frame shows, and the later ones may
};

class PanelDisplayRandom : public PanelDisplay, public testing::WithParamInterface<RandomFrames> {};

TEST_P(PanelDisplayRandom, FramesOnEveryGeometryShowDotForDotAtTheFewestReports) {
    const RandomFrames frames = GetParam();
    const Geometry geometries[] = {{16, 2}, {20, 2}, {24, 2}, {40, 2}, {8, 2}, {39, 2},
                                   {16, 4}, {20, 4}, {19, 4}, {8, 4}, {10, 4}};
    std::mt19937 random(1712);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (const Geometry geometry : geometries) {
        SetUp();
        auto display = make_display(geometry);
        display->bus().set_delay_mult(frames.delay_mult);
        std::ostringstream name;
        name << geometry.columns << "x" << geometry.lines;
        // The first frame shows the custom characters used later, so that afterwards the
        // panel's every visible dot is known to the display as to the search.
        std::array<GlyphRows, 8> glyphs{};
        for (int slot = 0; slot < frames.slots; ++slot) {
            glyphs[slot] = random_glyph(random);
            display->define_character(slot, glyphs[slot]);
            display->put(slot, 0, static_cast<std::uint8_t>(slot));
        }
        for (int cell = frames.slots; cell < geometry.cells() && !frames.sparse; ++cell) {
            display->put(cell % geometry.columns, cell / geometry.columns, static_cast<std::uint8_t>('A' + below(26)));
        }
        ASSERT_TRUE(display->flush());
        Cursor cursor = Cursor::off;
        int cursor_column = 0;
        int cursor_line = 0;
        expect_panel_shows(panel(), *display, glyphs, cursor, cursor_column, cursor_line, name.str() + " first");
        sent();
        waited_ms();
        for (int round = 0; round < 60; ++round) {
            const std::string where = name.str() + " round " + std::to_string(round);
            // A few cells near each other, now and then a glyph row or the cursor.
            if (frames.sparse) {
                display->clear();
            }
            const int base = below(geometry.cells());
            for (int change = below(frames.sparse ? 4 : 5); change > 0; --change) {
                const int cell = (base + below(frames.sparse ? geometry.cells() : 9)) % geometry.cells();
                const int pick = below(10);
                const auto code = static_cast<std::uint8_t>(pick < 2 ? below(frames.slots) : 'a' + below(26));
                display->put(cell % geometry.columns, cell / geometry.columns, code);
            }
            if (below(6) == 0) {
                const int slot = below(frames.slots);
                glyphs[slot][static_cast<std::size_t>(below(8))] = static_cast<std::uint8_t>(random() & 0x1F);
                display->define_character(slot, glyphs[slot]);
            }
            if (below(8) == 0) {
                cursor = static_cast<Cursor>(below(3));
                cursor_column = below(geometry.columns);
                cursor_line = below(geometry.lines);
                display->set_cursor(cursor, cursor_column, cursor_line);
            }
            const panel::flush::Problem problem =
                problem_on_panel(panel(), *display, glyphs, cursor, cursor_column, cursor_line);
            ASSERT_TRUE(display->flush()) << where;
            const int reports = static_cast<int>(sent().size());
            // The search counts a clear's wait in reports, one a millisecond.
            EXPECT_EQ(reports + waited_ms(), test_support::cheapest_flush(problem)) << where;
            EXPECT_EQ(reports, display->planned_reports()) << where;
            expect_panel_shows(panel(), *display, glyphs, cursor, cursor_column, cursor_line, where);
            if (HasFailure()) {
                return;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, PanelDisplayRandom,
                         testing::Values(RandomFrames{"FewCellsChanging", false, 1, 8},
                                         RandomFrames{"FramesGoingMostlyBlank", true, 1, 4},
                                         RandomFrames{"FramesGoingMostlyBlankOnASlowController", true, 4, 4}),
                         test_support::case_name);

// A screen switch to a frame that is mostly blank: the controller's clear, its wait (2 ms
// times the bus's multiplier), then the few cells, until the wait costs more than the
// runs (38 reports here: both lines rewritten from their first cell).
struct ClearCase {
    const char* name;
    std::int16_t delay_mult;
    bool clears;
};

class PanelDisplayClear : public PanelDisplay, public testing::WithParamInterface<ClearCase> {};

TEST_P(PanelDisplayClear, AFrameGoingBlankButOneWord) {
    auto display = with_base_frame(make_display({16, 2}));
    display->bus().set_delay_mult(GetParam().delay_mult);
    sent();
    waited_ms();
    display->clear();
    display->write(0, 0, "OK");
    ASSERT_TRUE(display->flush());
    std::vector<Report> expected;
    if (GetParam().clears) {
        expected = {port1(8), byte(0x01), port1(9), byte('O'), byte('K')};
    } else {
        expected = {port1(8), byte(0x80), port1(9), byte('O'), byte('K')};
        expected.insert(expected.end(), 14, byte(' '));
        expected.insert(expected.end(), {port1(8), byte(0xC0), port1(9)});
        expected.insert(expected.end(), 16, byte(' '));
    }
    EXPECT_EQ(sent(), expected);
    EXPECT_EQ(waited_ms(), GetParam().clears ? 2 * GetParam().delay_mult : 0);
    EXPECT_EQ(panel().line_text(0), "OK              ");
    EXPECT_EQ(panel().line_text(1), "                ");
}

INSTANTIATE_TEST_SUITE_P(Multipliers, PanelDisplayClear,
                         testing::Values(ClearCase{"AtFullSpeed", 1, true}, ClearCase{"SixteenTimesSlower", 16, true},
                                         ClearCase{"SeventeenTimesSlower", 17, false}),
                         test_support::case_name);

TEST_F(PanelDisplay, ABoardUnpluggedInTheMiddleOfAFlushShowsTheFrameAgainAfterOneStart) {
    auto display = make_display({20, 4});
    std::array<GlyphRows, 8> glyphs{};
    glyphs[1] = glyph_a;
    display->define_character(1, glyph_a);
    display->write(0, 0, "status");
    display->put(19, 3, 1);
    ASSERT_TRUE(display->flush());
    ASSERT_EQ(panel_starts(), 1);

    // The cable comes out on the fifth write of the next flush.
    display->write(0, 1, "load 0.42 up 3 days");
    display->write(0, 2, "disk 81%");
    int writes = 0;
    bus().set_step_hook([&](sim::Step::Kind kind) {
        if (kind == sim::Step::Kind::write && ++writes == 5) {
            bus().unplug(board_id_);
        }
    });
    EXPECT_FALSE(display->flush());
    bus().set_step_hook(nullptr);
    EXPECT_EQ(writes, 5) << "the flush stops at its failed write";

    // Within the second after: nothing sent, the board not looked for.
    sent();
    bus().advance_clock(999);
    EXPECT_TRUE(display->waiting_to_retry());
    EXPECT_FALSE(display->flush());
    EXPECT_EQ(link_.calls, 0);

    // A second later, still away: the flush tries to find the board, and sends nothing.
    bus().advance_clock(1);
    EXPECT_FALSE(display->flush());
    EXPECT_EQ(link_.calls, 1);
    EXPECT_EQ(sent(), std::vector<Report>{});

    // Back, and the panel powered up afresh; a second after the last try.
    board_->panel().reset();
    board_->panel().write_instruction(0x3F);  // garbage left by the power cycle: some modes
    bus().plug_back(board_id_);
    bus().advance_clock(1000);
    EXPECT_TRUE(display->flush());
    EXPECT_EQ(link_.calls, 2);
    expect_panel_shows(panel(), *display, glyphs, Cursor::off, 0, 0, "after the board came back");
    EXPECT_EQ(panel_starts(), 2) << "one start at first, one after the board came back";

    sent();
    EXPECT_TRUE(display->flush());
    EXPECT_EQ(sent(), std::vector<Report>{});
    display->put(5, 2, '9');
    EXPECT_TRUE(display->flush());
    EXPECT_EQ(sent().size(), 4u);
    EXPECT_EQ(panel_starts(), 2);
    EXPECT_EQ(link_.calls, 2);
}

}  // namespace

namespace {

// Dots lit in a cell as the panel shows it, from the ROM pattern or the CGRAM slot.
int lit_dots(const sim::Hd44780& panel, int column, int line) {
    const std::uint8_t code = panel.visible_code(line, column);
    int dots = 0;
    for (int row = 0; row < 8; ++row) {
        const std::uint8_t bits =
            code < 16 ? panel.cgram()[static_cast<std::size_t>((code % 8) * 8 + row)] & 0x1F : 0;
        dots += __builtin_popcount(bits);
    }
    return code == 0xFF ? 40 : dots;
}

struct BarCase {
    const char* name;
    bool vertical;
    int length;
    int promille;
    std::vector<int> dots_per_cell;  // along the bar: full cells 40, a partial cell's dots
};

TEST_F(PanelDisplay, BarsLightTheirStepsFromTheRomAndOneCustomCharacter) {
    const BarCase cases[] = {
        {"empty", false, 4, 0, {0, 0, 0, 0}},
        {"a fifth of a cell", false, 4, 50, {8, 0, 0, 0}},
        {"half", false, 4, 500, {40, 40, 0, 0}},
        {"rounded to the nearest fifth", false, 4, 520, {40, 40, 0, 0}},
        {"two and three fifths", false, 4, 650, {40, 40, 24, 0}},
        {"full", false, 4, 1000, {40, 40, 40, 40}},
        {"past full", false, 3, 1400, {40, 40, 40}},
        {"one eighth up", true, 2, 63, {5, 0}},
        {"up one and a half", true, 2, 750, {40, 20}},
        {"up full", true, 2, 1000, {40, 40}},
    };
    for (const BarCase& c : cases) {
        SetUp();
        auto display = make_display({20, 4});
        if (c.vertical) {
            display->vbar(3, 3, c.length, c.promille);
        } else {
            display->hbar(2, 1, c.length, c.promille);
        }
        ASSERT_TRUE(display->flush()) << c.name;
        for (int cell = 0; cell < c.length; ++cell) {
            const int column = c.vertical ? 3 : 2 + cell;
            const int line = c.vertical ? 3 - cell : 1;
            EXPECT_EQ(lit_dots(panel(), column, line), c.dots_per_cell[static_cast<std::size_t>(cell)])
                << c.name << " cell " << cell;
        }
    }
}

TEST_F(PanelDisplay, ABarGoingUpAndDownReusesTheSlotsThePanelHolds) {
    auto display = make_display({16, 2});
    for (int promille = 0; promille <= 1000; promille += 25) {
        display->clear();
        display->hbar(0, 0, 16, promille);
        ASSERT_TRUE(display->flush());
    }
    sent();
    // Every partial step now sits in a slot: on the way back no CGRAM write is needed.
    for (int promille = 1000; promille >= 0; promille -= 25) {
        display->clear();
        display->hbar(0, 0, 16, promille);
        ASSERT_TRUE(display->flush());
        for (const Report& report : sent()) {
            EXPECT_FALSE(report.command == 0x13 && (report.value & 0xC0) == 0x40) << "a CGRAM address at " << promille;
        }
        int dots = 0;
        for (int column = 0; column < 16; ++column) {
            dots += lit_dots(panel(), column, 0) / 8;
        }
        EXPECT_EQ(dots, (promille * 80 + 500) / 1000) << promille;
    }
}

TEST_F(PanelDisplay, IconsFromTheRomOrACustomCharacterAndWhenSlotsRunOut) {
    auto display = make_display({20, 2});
    EXPECT_TRUE(display->icon(0, 0, panel::Icon::block_filled));
    EXPECT_TRUE(display->icon(1, 0, panel::Icon::arrow_right));
    EXPECT_TRUE(display->icon(2, 0, panel::Icon::arrow_left));
    EXPECT_EQ(display->wanted(0, 0), 0xFF);
    EXPECT_EQ(display->wanted(1, 0), 0x7E);
    EXPECT_EQ(display->wanted(2, 0), 0x7F);
    // Eight that need custom characters: the caller holds slot 5, so seven fit.
    display->define_character(5, glyph_a);
    display->put(19, 1, 5);
    const panel::Icon drawn[] = {panel::Icon::heart_open,  panel::Icon::heart_filled, panel::Icon::arrow_up,
                                 panel::Icon::arrow_down,  panel::Icon::checkbox_off, panel::Icon::checkbox_on,
                                 panel::Icon::checkbox_gray, panel::Icon::ellipsis};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(display->icon(3 + i, 0, drawn[i]), i < 7) << "icon " << i;
    }
    EXPECT_EQ(display->wanted(10, 0), ' ') << "the cell keeps what it held";
    // The same icon twice shares its slot; a bar's partial cell with no slot left falls
    // back to the ROM: a full block from half a cell, a blank below.
    EXPECT_TRUE(display->icon(0, 1, panel::Icon::heart_open));
    EXPECT_EQ(display->wanted(0, 1), display->wanted(3, 0));
    display->hbar(1, 1, 1, 600);
    display->hbar(2, 1, 1, 400);
    EXPECT_EQ(display->wanted(1, 1), 0xFF);
    EXPECT_EQ(display->wanted(2, 1), ' ');
    ASSERT_TRUE(display->flush());
    for (int i = 0; i < 7; ++i) {
        const std::uint8_t code = panel().visible_code(0, 3 + i);
        ASSERT_LT(code, 8);
        EXPECT_NE(code, 5) << "the caller's slot is never taken";
    }
    for (int row = 0; row < 8; ++row) {
        EXPECT_EQ(panel().cgram()[static_cast<std::size_t>(5 * 8 + row)], glyph_a[static_cast<std::size_t>(row)]);
    }
    // A new frame frees the slots again.
    display->clear();
    EXPECT_TRUE(display->icon(10, 0, panel::Icon::ellipsis));
}

}  // namespace
