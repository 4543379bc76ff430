// The controller against what the chip does: instruction and data sequences and the
// display, address counter and DDRAM that follow.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "case_names.h"
#include "hd44780.h"

namespace {

// One write to the controller: data true goes to the data register, false to the instruction
// register.
struct Op {
    bool data;
    std::uint8_t value;
};

using Ops = std::vector<Op>;

Ops operator+(Ops a, const Ops& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Ops instr(std::initializer_list<std::uint8_t> values) {
    Ops ops;
    for (const std::uint8_t value : values) {
        ops.push_back({false, value});
    }
    return ops;
}

// The cast keeps bytes above 0x7F as they are where char is signed. Depending on the address set
// before, these bytes land in DDRAM as codes or in CGRAM as dot rows.
Ops chars(std::string_view text) {
    Ops ops;
    for (const char c : text) {
        ops.push_back({true, static_cast<std::uint8_t>(c)});
    }
    return ops;
}

// 8-bit, two lines, display on, increment: how a panel is normally run.
const Ops two_lines_on = instr({0x38, 0x0C});

std::string spaces(std::size_t count) {
    return std::string(count, ' ');
}

// The text must not be longer than the width: the subtraction is unsigned and would wrap to a huge
// count.
std::string padded(std::string text, std::size_t width) {
    return text + spaces(width - text.size());
}

struct Case {
    const char* name;
    Ops ops;
    std::string line0;
    std::string line1;
    // The counter after the last operation. Where the sequence ended in CGRAM it is a CGRAM
    // address: four writes from 0x00 leave 0x04.
    std::uint8_t ac;
    // Counted in steps to the left, modulo the line length, so one step to the right from 0 reads
    // 39 with two lines and 79 with one.
    int shift;
    std::vector<std::pair<std::uint8_t, std::uint8_t>> cells;  // two-line DDRAM address, code
    std::vector<std::pair<std::uint8_t, std::uint8_t>> cgram_cells = {};  // CGRAM address, row
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Turns a two-line address into an index into the 80 cells: 0x27 is 39, 0x40 is 40 and 0x67 is 79.
// Addresses 0x28 to 0x3F have no cell and must not be passed. In one-line mode addresses are
// indices already, so the case that checks 0x40 there really looks at cell 40, address 0x28.
std::size_t two_line_index(std::uint8_t address) {
    return address < 0x40 ? address : address - 0x40 + 40;
}

// Starts from whatever state the panel is in, so a test can call it again to go on with the same
// sequence.
void run(sim::Hd44780& panel, const Ops& ops) {
    for (const Op& op : ops) {
        op.data ? panel.write_data(op.value) : panel.write_instruction(op.value);
    }
}

class ControllerSequence : public ::testing::TestWithParam<Case> {};

// Each case gets a fresh panel, so it starts from the power-on state and has to switch on lines
// and display itself.
TEST_P(ControllerSequence, LeavesTheDisplayAndAddressAsTheChipDoes) {
    const Case& c = GetParam();
    sim::Hd44780 panel;
    run(panel, c.ops);
    EXPECT_EQ(panel.line_text(0), c.line0);
    EXPECT_EQ(panel.line_text(1), c.line1);
    EXPECT_EQ(panel.address_counter(), c.ac);
    EXPECT_EQ(panel.display_shift(), c.shift);
    for (const auto& [address, code] : c.cells) {
        EXPECT_EQ(panel.ddram()[two_line_index(address)], code) << "at address " << int{address};
    }
    for (const auto& [address, row] : c.cgram_cells) {
        // CGRAM addresses need no mapping: they run from 0x00 to 0x3F without a gap.
        EXPECT_EQ(panel.cgram()[address], row) << "at CGRAM address " << int{address};
    }
}

// A visible column shows the address of that column plus the shift, modulo the line length. For
// the shift on write with increment, A and B go to 0x10 and 0x11 and the shift ends at 2, so they
// appear in columns 14 and 15. With decrement, A goes to 0x05 and the shift becomes 39, so it
// appears in column 6. Instructions are written as a command bit joined with an operand: 0x80 sets
// a DDRAM address, 0x40 a CGRAM address.
const Case cases[] = {
    {"IncrementWrapsFromLine0EndToLine1", two_lines_on + instr({0x80 | 0x26}) + chars("ABC"),
     spaces(16), padded("C", 16), 0x41, 0, {{0x26, 'A'}, {0x27, 'B'}, {0x40, 'C'}}},
    {"IncrementWrapsFromLine1EndToZero", two_lines_on + instr({0x80 | 0x67}) + chars("XY"),
     padded("Y", 16), spaces(16), 0x01, 0, {{0x67, 'X'}, {0x00, 'Y'}}},
    {"DecrementWrapsFromLine1StartToLine0End", two_lines_on + instr({0x04, 0x80 | 0x40}) + chars("AB"),
     spaces(16), padded("A", 16), 0x26, 0, {{0x40, 'A'}, {0x27, 'B'}}},
    {"DecrementWrapsFromZeroToLine1End", two_lines_on + instr({0x04, 0x80}) + chars("QR"),
     padded("Q", 16), spaces(16), 0x66, 0, {{0x00, 'Q'}, {0x67, 'R'}}},
    {"ShiftOnWriteIncrementShiftsLeft", two_lines_on + instr({0x07, 0x80 | 0x10}) + chars("AB"),
     spaces(14) + "AB", spaces(16), 0x12, 2, {}},
    {"ShiftOnWriteDecrementShiftsRightAndWraps", two_lines_on + instr({0x05, 0x80 | 0x05}) + chars("A"),
     padded(spaces(6) + "A", 16), spaces(16), 0x04, 39, {}},
    {"DisplayShiftLeftMovesBothLines", two_lines_on + chars("ABCDEF") + instr({0xC0}) + chars("abcdef") + instr({0x18, 0x18, 0x18}),
     padded("DEF", 16), padded("def", 16), 0x46, 3, {}},
    {"DisplayShiftRightWrapsWithinTheLine", two_lines_on + chars("ABC") + instr({0x80 | 0x27}) + chars("Z") + instr({0x1C}),
     padded("ZABC", 16), spaces(16), 0x40, 39, {}},
    {"CursorShiftLeftAndRight", two_lines_on + chars("AB") + instr({0x10}) + chars("X") + instr({0x14, 0x14}) + chars("Y"),
     padded("AX  Y", 16), spaces(16), 0x05, 0, {{0x02, 0x20}, {0x03, 0x20}}},
    {"CursorShiftRightCrossesTheLineGap", two_lines_on + instr({0x80 | 0x27, 0x14}) + chars("N"),
     spaces(16), padded("N", 16), 0x41, 0, {}},
    {"CursorShiftLeftFromZeroWrapsToLine1End", two_lines_on + instr({0x80, 0x10}),
     spaces(16), spaces(16), 0x67, 0, {}},
    {"ReturnHomeKeepsDdram", two_lines_on + chars("ABC") + instr({0x18, 0x18, 0x02}),
     padded("ABC", 16), spaces(16), 0x00, 0, {{0x02, 'C'}}},
    {"ClearBlanksHomesAndSetsIncrement", two_lines_on + chars("ABC") + instr({0xC5}) + chars("D") + instr({0x04, 0x18, 0x01}) + chars("Z"),
     padded("Z", 16), spaces(16), 0x01, 0, {{0x01, 0x20}, {0x45, 0x20}}},
    {"ClearLeavesShiftOnWrite", two_lines_on + instr({0x05, 0x01}) + chars("Z"),
     spaces(16), spaces(16), 0x01, 1, {{0x00, 'Z'}}},  // written, then shifted out at the left
    {"UserCharactersFromDdram", two_lines_on + instr({0x40 | 0x08}) + chars("\x1F\x11") + instr({0x80}) +
     Ops{{true, 0x01}, {true, 0x09}, {true, 0x00}},
     "\uE001\uE001\uE000" + spaces(13), spaces(16), 0x03, 0, {{0x00, 0x01}, {0x01, 0x09}}},
    {"CgramWritesLeaveDdramAlone", two_lines_on + instr({0x40}) + chars("ABCD"),
     spaces(16), spaces(16), 0x04, 0, {{0x00, 0x20}}},
    {"CgramWritesNeverShiftTheDisplay", two_lines_on + instr({0x07, 0x40}) + chars("AB"),
     spaces(16), spaces(16), 0x02, 0, {}},
    {"CgramAddressWrapsAt64", two_lines_on + instr({0x40 | 0x3F}) + chars("AB"),
     spaces(16), spaces(16), 0x01, 0, {}, {{0x3F, 'A'}, {0x00, 'B'}, {0x1F, 0x00}}},
    {"UserCharacters4To7HaveRowsOfTheirOwn", two_lines_on + instr({0x40 | 0x20}) + chars("\x1F\x11") +
     instr({0x40 | 0x38}) + chars("\x0E") + instr({0x40}) + chars("\x04"),
     spaces(16), spaces(16), 0x01, 0, {}, {{0x20, 0x1F}, {0x21, 0x11}, {0x38, 0x0E}, {0x00, 0x04}, {0x01, 0x00}, {0x18, 0x00}}},
    {"DisplayOffBlanksTheView", instr({0x38, 0x08}) + chars("HI"),
     spaces(16), spaces(16), 0x02, 0, {{0x00, 'H'}, {0x01, 'I'}}},
    {"DisplayOnShowsWhatWasWrittenWhileOff", instr({0x38, 0x08}) + chars("HI") + instr({0x0C}),
     padded("HI", 16), spaces(16), 0x02, 0, {}},
    {"OneLineModeRunsOnPast0x27", instr({0x30, 0x0C, 0x80 | 0x27}) + chars("AB") + instr({0x80 | 0x0E}) + chars("CDE"),
     spaces(14) + "CD", spaces(16), 0x11, 0, {{0x27, 'A'}, {0x40, 'B'}}},
    {"OneLineModeWrapsFrom0x4FToZero", instr({0x30, 0x0C, 0x80 | 0x4F}) + chars("XY"),
     padded("Y", 16), spaces(16), 0x01, 0, {}},
    {"OneLineModeShiftsOver80Columns", instr({0x30, 0x0C, 0x80 | 0x4F}) + chars("X") + instr({0x1C}),
     padded("X", 16), spaces(16), 0x00, 79, {}},
    {"DdramAddressWithoutCellsDropsWrites", two_lines_on + instr({0x80 | 0x30}) + chars("Q"),
     spaces(16), spaces(16), 0x31, 0, {{0x27, 0x20}, {0x40, 0x20}}},
};

INSTANTIATE_TEST_SUITE_P(Chip, ControllerSequence, ::testing::ValuesIn(cases),
                         test_support::case_name);

TEST(Controller, PowerOnResetState) {
    sim::Hd44780 panel;
    panel.write_data('A');
    // 0x3F sets two lines and the tall font, and the write before it moved the counter to 1, so
    // the reset has something to undo. The eight-bit flag is already set and stays set.
    panel.write_instruction(0x3F);
    panel.reset();
    EXPECT_FALSE(panel.display_on());
    EXPECT_FALSE(panel.cursor_on());
    EXPECT_FALSE(panel.blink_on());
    EXPECT_TRUE(panel.eight_bit());
    EXPECT_FALSE(panel.two_lines());
    EXPECT_FALSE(panel.tall_font());
    EXPECT_TRUE(panel.increment());
    EXPECT_FALSE(panel.shift_on_write());
    EXPECT_EQ(panel.address_counter(), 0);
    EXPECT_FALSE(panel.addressing_cgram());
    EXPECT_EQ(panel.display_shift(), 0);
    for (const std::uint8_t code : panel.ddram()) {
        // ASSERT stops at the first wrong cell instead of reporting up to 80 of them.
        ASSERT_EQ(code, 0x20);
    }
}

TEST(Controller, ModeInstructionsSetTheirFlags) {
    sim::Hd44780 panel;
    panel.write_instruction(0x2C);  // 4-bit, two lines, 5x10
    // 0x0B is display control 0x08 with cursor 0x02 and blink 0x01; the display bit 0x04 stays
    // clear, which shows that the three flags are independent.
    panel.write_instruction(0x0B);
    // 0x05 is entry mode 0x04 with the shift bit 0x01; the increment bit 0x02 is clear.
    panel.write_instruction(0x05);
    EXPECT_FALSE(panel.eight_bit());
    EXPECT_TRUE(panel.two_lines());
    EXPECT_TRUE(panel.tall_font());
    EXPECT_FALSE(panel.display_on());
    EXPECT_TRUE(panel.cursor_on());
    EXPECT_TRUE(panel.blink_on());
    EXPECT_FALSE(panel.increment());
    EXPECT_TRUE(panel.shift_on_write());
}

TEST(Controller, ReadsAdvanceTheCounterWithoutShifting) {
    sim::Hd44780 panel;
    // Entry mode 0x07 shifts on every DDRAM write, so the two letters move the display; the
    // address is then set back to 0 for the reads.
    run(panel, two_lines_on + instr({0x07}) + chars("AB") + instr({0x80}));
    const int shift = panel.display_shift();
    EXPECT_EQ(panel.read_data(), 'A');
    EXPECT_EQ(panel.read_data(), 'B');
    // Bit 7 is the busy flag and reads as 0; the rest is the counter, moved on by the two reads.
    EXPECT_EQ(panel.read_busy_and_address(), 0x02);
    EXPECT_EQ(panel.display_shift(), shift);

    // Rows 8 and 9 of CGRAM receive 0x15 and 0xE4; setting address 9 again selects the second one
    // for reading.
    run(panel, instr({0x06, 0x40 | 0x08}) + chars("\x15\xE4") + instr({0x40 | 0x09}));
    EXPECT_EQ(panel.read_data(), 0xE4);  // all eight bits kept
    EXPECT_EQ(panel.read_busy_and_address(), 0x0A);
    EXPECT_TRUE(panel.addressing_cgram());
}

TEST(Controller, CursorPositionFollowsTheShift) {
    sim::Hd44780 panel;
    run(panel, two_lines_on + instr({0xC0 | 0x05, 0x18, 0x18}));
    int line = -1;
    int column = -1;
    ASSERT_TRUE(panel.cursor_position(line, column));
    EXPECT_EQ(line, 1);
    EXPECT_EQ(column, 3);
    // Address 1 with a shift of 2 falls on column 39, outside the 16 visible ones.
    run(panel, instr({0x80 | 0x01}));
    EXPECT_FALSE(panel.cursor_position(line, column));  // shifted out at the left
}

TEST(Controller, FourBitInterfaceTakesTwoNibblesPerByte) {
    sim::Hd44780 panel;
    // The panel powers on in eight-bit mode, so this single write is a complete instruction; from
    // here on two writes make one byte.
    panel.bus_write(false, 0x20);  // function set, 4-bit, sent whole over DB7-DB4
    ASSERT_FALSE(panel.eight_bit());
    // High nibble first: 0x20 and 0x80 join to 0x28 (two lines), 0x00 and 0xC0 to 0x0C (display
    // on).
    for (const std::uint8_t nibble : {0x20, 0x80, 0x00, 0xC0}) {  // 0x28, 0x0C
        panel.bus_write(false, nibble);
    }
    // The first argument now selects the data register. 0x40 supplies the high nibble of 0x41, and
    // nothing is stored until the second write.
    panel.bus_write(true, 0x40);
    EXPECT_EQ(panel.ddram()[0], 0x20);  // half a byte is not a character yet
    panel.bus_write(true, 0x1F);         // low nibble on DB7-DB4: 0x1_ carries 1
    EXPECT_TRUE(panel.two_lines());
    EXPECT_TRUE(panel.display_on());
    EXPECT_EQ(panel.ddram()[0], 0x41);
    // Reads are split the same way, each nibble on DB7-DB4, so both halves must be fetched to
    // leave the interface in step.
    EXPECT_EQ(panel.bus_read(false), 0x00);  // AC 0x01: high nibble, then low
    EXPECT_EQ(panel.bus_read(false), 0x10);
}

}  // namespace

// Other glasses on the same controller: lines 2 and 3 show the DDRAM that follows lines 0
// and 1, and shift with them.
struct GlassCase {
    const char* name;
    int columns;
    int lines;
    Ops ops;
    std::vector<std::string> shown;  // every line of the glass
    int cursor_line;                 // -1: the counter points at no visible cell
    int cursor_column;
};

void PrintTo(const GlassCase& c, std::ostream* out) {
    *out << c.name;
}

class GlassSequence : public ::testing::TestWithParam<GlassCase> {};

// The glass is chosen before the operations run, then every visible line and the cursor are
// compared with the case.
TEST_P(GlassSequence, ShowsEveryLineOfTheGlass) {
    const GlassCase& c = GetParam();
    sim::Hd44780 panel;
    ASSERT_TRUE(panel.set_glass(c.columns, c.lines));
    for (const Op& op : c.ops) {
        op.data ? panel.write_data(op.value) : panel.write_instruction(op.value);
    }
    ASSERT_EQ(panel.lines(), c.lines);
    // Stops here on a mismatch, since the loop below indexes the expected lines by the glass's
    // line count.
    ASSERT_EQ(static_cast<int>(c.shown.size()), c.lines);
    for (int line = 0; line < c.lines; ++line) {
        EXPECT_EQ(panel.line_text(line), c.shown[static_cast<std::size_t>(line)]) << "line " << line;
    }
    int line = -1;
    int column = -1;
    // The return value says whether the counter points at a visible cell; line and column are
    // compared only when it should.
    EXPECT_EQ(panel.cursor_position(line, column), c.cursor_line >= 0);
    if (c.cursor_line >= 0) {
        EXPECT_EQ(line, c.cursor_line);
        EXPECT_EQ(column, c.cursor_column);
    }
}

// 20x4: line 0 at 0x00, line 1 at 0x40, line 2 at 0x14, line 3 at 0x54.
const Ops twenty_by_four_text = two_lines_on + instr({0x80}) + chars("line zero") + instr({0x94}) + chars("line two") +
                                instr({0xC0}) + chars("line one") + instr({0xD4}) + chars("line three");

INSTANTIATE_TEST_SUITE_P(
    Glasses, GlassSequence,
    ::testing::Values(
        GlassCase{"TwentyByFour", 20, 4, twenty_by_four_text,
                  {padded("line zero", 20), padded("line one", 20), padded("line two", 20), padded("line three", 20)},
                  3, 10},
        GlassCase{"TwentyByFourRunsFromLineZeroIntoLineTwo", 20, 4, two_lines_on + instr({0x90}) + chars("abcdefgh"),
                  {padded("", 16) + "abcd", spaces(20), "efgh" + spaces(16), spaces(20)}, 2, 4},
        GlassCase{"TwentyByFourShiftedLeftByOne", 20, 4, twenty_by_four_text + instr({0x18}),
                  // Each line's last cell now shows the first of the line that follows it in memory.
                  {padded("ine zero", 19) + "l", padded("ine one", 19) + "l", padded("ine two", 19) + "l",
                   padded("ine three", 19) + "l"},
                  3, 9},
        GlassCase{"SixteenByFourLeavesAGapInMemory", 16, 4,
                  two_lines_on + instr({0x90}) + chars("two") + instr({0xA0}) + chars("hidden"),
                  {spaces(16), spaces(16), padded("two", 16), spaces(16)}, -1, -1},
        GlassCase{"FortyByTwoShowsTheWholeLine", 40, 2, two_lines_on + instr({0xA7}) + chars("ab"),
                  {spaces(39) + "a", "b" + spaces(39)}, 1, 1}),
    test_support::case_name);

TEST(Controller, RefusesAGlassOneControllerCannotDrive) {
    struct Size {
        int columns;
        int lines;
        bool drives;
    };
    // One controller has 80 cells: 40x2 and 20x4 use them all, while 40x4 would need 160. The rows
    // just past a limit (41, 21 and 7 columns) fix where the accepted range ends.
    const Size sizes[] = {{16, 2, true}, {40, 2, true}, {20, 4, true}, {8, 4, true}, {41, 2, false},
                          {21, 4, false}, {16, 1, false}, {16, 3, false}, {7, 2, false}, {40, 4, false}};
    for (const Size& size : sizes) {
        sim::Hd44780 panel;
        EXPECT_EQ(panel.set_glass(size.columns, size.lines), size.drives) << size.columns << "x" << size.lines;
        // A refused size must leave the panel at its default of 16x2, not half changed.
        EXPECT_EQ(panel.columns(), size.drives ? size.columns : 16);
        EXPECT_EQ(panel.lines(), size.drives ? size.lines : 2);
    }
}
