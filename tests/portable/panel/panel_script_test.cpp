// The panel sequences of the program's events, as the board sees them.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "case_names.h"
#include "board_call_recorder.h"
#include "panel_driver.h"
#include "panel_script.h"

namespace {

using namespace morvel::panel;
namespace panel_script = morvel::panel_script;

using Calls = std::vector<BoardCall>;
const auto port1 = BoardCall::port1;
const auto byte = BoardCall::byte;

// Gives one byte call per character and no port1 call, so the caller puts port1(9) in front: a run
// of characters needs that write only once.
Calls characters(std::string_view text) {
    Calls calls;
    for (const char c : text) {
        // Where char is signed, a code such as 0xCA is negative; the cast makes it 202.
        calls.push_back(byte(static_cast<std::uint8_t>(c)));
    }
    return calls;
}

// Keeps the order of the parts, since the recorded calls are compared position by position.
Calls joined(std::initializer_list<Calls> parts) {
    Calls all;
    for (const Calls& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Gives fixed texts and notes how many board calls had gone out when each line was asked for.
class FixedLines final : public panel_script::LineSource {
public:
    FixedLines(std::string line_0, std::string line_1) : texts_{std::move(line_0), std::move(line_1)} {}

    // The count is taken before the text is handed over, so it excludes this line's own
    // characters. The index is unchecked: line must be 0 or 1.
    PanelText line_text(std::int16_t line) override {
        asked.emplace_back(line, recorded_calls().size());
        return texts_[line];
    }

    std::vector<std::pair<std::int16_t, std::size_t>> asked;

private:
    std::string texts_[2];
};

// After an earlier character: the state of a running program.
class PanelScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        // 9 is the image for characters with the aux line low. A command needs 8, so the first one
        // after this setup shows up as a port1(8) write.
        bus.control_image = 9;
        bus.aux_line = 0;
        // The record lives outside the fixture, so calls left from an earlier test would count in
        // this one.
        recorded_calls().clear();
    }

    PanelBus bus;
};

TEST_F(PanelScriptTest, GreetingOverwritesBothLinesWithoutAClear) {
    bus.control_image = 10;  // as the panel start leaves it
    panel_script::greet(bus);
    // Both texts are exactly 16 characters, which is why old text on a 16-column line is covered
    // without a clear (0x01).
    EXPECT_EQ(recorded_calls(), joined({{port1(8), byte(0x80), port1(9)},
                                        characters("\xCA\xDD\xD6\xB3USB-IO + LCD"),
                                        {port1(8), byte(0xC0), port1(9)},
                                        characters("MORVEL   by TIRO")}));
}

TEST_F(PanelScriptTest, ShowLinesAsksForEachLineOnlyWhenItIsDue) {
    FixedLines lines("AB", "C");
    panel_script::show_lines(bus, lines);
    // Port 1 is written only when the image changes: 0x01 and 0x80 share one port1(8), and 'A' and
    // 'B' one port1(9).
    EXPECT_EQ(recorded_calls(), (Calls{port1(8), byte(0x01), byte(0x80), port1(9), byte('A'), byte('B'), port1(8),
                                       byte(0xC0), port1(9), byte('C')}));
    // Line 0 after the clear; line 1 once line 0's characters are out.
    EXPECT_EQ(lines.asked, (std::vector<std::pair<std::int16_t, std::size_t>>{{0, 2}, {1, 6}}));
}

struct LinesCase {
    const char* name;
    std::string line_0;
    std::string line_1;
    Calls calls;
    friend std::ostream& operator<<(std::ostream& out, const LinesCase& c) { return out << c.name; }
};

// Takes over the starting image 9, so every case's calls open with port1(8).
class ShowLinesTest : public PanelScriptTest, public ::testing::WithParamInterface<LinesCase> {};

TEST_P(ShowLinesTest, ClearsThenWritesBothLinesFromColumnZero) {
    FixedLines lines(GetParam().line_0, GetParam().line_1);
    panel_script::show_lines(bus, lines);
    EXPECT_EQ(recorded_calls(), GetParam().calls);
}

// Zero bytes send nothing: "ok" padded to five bytes gives two characters, and 255 zeros give
// none, not even a port1(9). Eighteen characters all go out, uncut at the panel's width.
INSTANTIATE_TEST_SUITE_P(
    Lines, ShowLinesTest,
    ::testing::Values(
        LinesCase{"BothEmpty", "", "", {port1(8), byte(0x01), byte(0x80), byte(0xC0)}},
        LinesCase{"ZeroFilledBuffers",
                  std::string("ok\0\0\0", 5),
                  std::string(255, '\0'),
                  {port1(8), byte(0x01), byte(0x80), port1(9), byte('o'), byte('k'), port1(8), byte(0xC0)}},
        LinesCase{"LineZeroEmpty", "", "x", {port1(8), byte(0x01), byte(0x80), byte(0xC0), port1(9), byte('x')}},
        LinesCase{"LongerThanALine",
                  "abcdefghijklmnopqr",
                  "",
                  joined({{port1(8), byte(0x01), byte(0x80), port1(9)},
                          characters("abcdefghijklmnopqr"),
                          {port1(8), byte(0xC0)}})}),
    test_support::case_name);

TEST_F(PanelScriptTest, ShutdownLeavesTheAuxLineRaised) {
    panel_script::shut_down(bus);
    EXPECT_EQ(bus.aux_line, 1);
    // 11 is the character image 9 plus 2 for the raised aux line; after a final command it would
    // be 10.
    EXPECT_EQ(bus.control_image, 11);
}

}  // namespace
