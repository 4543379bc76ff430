/*
 * Checks the panel driver by comparing the exact sequence of board calls it makes with an expected
 * list, so no panel is needed. A driver function called with a bus leaves port writes, data bytes
 * and waits in one shared log, which the fixture empties before each test and after each reading.
 * Much of what is tested depends on the control image kept in the bus: a byte is preceded by a
 * port 1 write only if that image has to change. Tests therefore often preset the image to keep
 * that write out of the expected list. The last test covers a bus that stops at a failed write.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "board_call_recorder.h"
#include "case_names.h"
#include "panel_driver.h"
#include "panel_script.h"

namespace {

using namespace morvel::panel;
namespace panel_script = morvel::panel_script;

using Calls = std::vector<BoardCall>;
const auto port1 = BoardCall::port1;
const auto byte = BoardCall::byte;
const auto wait = BoardCall::wait;

// The driver as the program finds it at start: no control image sent yet.
class PanelDriverTest : public ::testing::Test {
protected:
    // The log outlives a single test, so calls left over from an earlier one would otherwise
    // appear in the first comparison.
    void SetUp() override {
        recorded_calls().clear();
    }

    // GoogleTest builds a new fixture for each test, so changes to the image or the aux line never
    // carry over.
    PanelBus bus;

    // Reading also empties the log, so each comparison covers only the calls since the previous
    // one. A second call in a row returns an empty list.
    static Calls take_calls() {
        Calls calls = recorded_calls();
        recorded_calls().clear();
        return calls;
    }
};

TEST_F(PanelDriverTest, PanelStartThenTwoCharactersOnLineOne) {
    panel_script::start(bus);
    // One port 1 write serves all seven bytes, since they share image 10. The extra parentheses
    // keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(take_calls(), (Calls{wait(3), port1(10), byte(0x30), wait(6), byte(0x30), wait(3), byte(0x30),
                                   byte(0x38), byte(0x0C), byte(0x01), byte(0x06), port1(0)}));
    // The closing idle write put 0 on port 1, yet the remembered image is still that of the last
    // byte transfer.
    EXPECT_EQ(bus.control_image, 10);

    // The image moves from 10 to 8 for the address byte and then to 9 for the text, hence two port
    // writes; B follows A under the same image.
    lcd_locate(bus, 0, 1);
    lcd_print(bus, "AB");
    EXPECT_EQ(take_calls(), (Calls{port1(8), byte(0xC0), port1(9), byte(0x41), byte(0x42)}));
    EXPECT_EQ(bus.control_image, 9);
}

TEST_F(PanelDriverTest, ShutdownAfterEarlierTransfersMakesNineteenCalls) {
    lcd_print(bus, "x");
    // Drops the port write and the byte of the first print, which would otherwise add two calls to
    // the count below.
    take_calls();

    panel_script::shut_down(bus);

    // With the aux line raised, each image carries an extra 2: idle is 2, an instruction 10 and a
    // character 11.
    Calls expected{port1(2), port1(10), byte(0x01), port1(11)};
    for (const int code : {0x20, 0x2D, 0x2D, 0x2D, 0x20, 0xBC, 0xAD, 0xB3, 0xD8, 0xAE, 0xB3, 0x20, 0x2D, 0x2D, 0x2D}) {
        expected.push_back(byte(code));
    }
    // Kept in a variable because two checks need it and taking the calls empties the log. The
    // total is 4 calls above plus 15 text bytes.
    const Calls taken = take_calls();
    EXPECT_EQ(taken.size(), 19u);
    EXPECT_EQ(taken, expected);
}

// Port 1 is written before a byte only when the control image differs from the last one.
struct ImageCase {
    const char* name;
    std::int16_t last;
    std::int16_t aux;
    bool data;
    Calls calls;
    friend std::ostream& operator<<(std::ostream& out, const ImageCase& c) { return out << c.name; }
};

class ControlImageTest : public PanelDriverTest, public ::testing::WithParamInterface<ImageCase> {};

TEST_P(ControlImageTest, WritesPortOneOnlyOnChange) {
    const ImageCase& c = GetParam();
    bus.control_image = c.last;
    bus.aux_line = c.aux;
    if (c.data) {
        lcd_write_data(bus, 0x41);
    } else {
        lcd_write_instruction(bus, 0x41);
    }
    EXPECT_EQ(take_calls(), c.calls);
    // Two calls mean that port 1 was written first, so its value must now be remembered; a lone
    // byte leaves the image as it was.
    EXPECT_EQ(bus.control_image, c.calls.size() == 2 ? c.calls[0].value : c.last);
}

// The expected image is 8, plus 1 for a character, plus 2 when the aux line is raised. For
// AuxLineDropped, a character with aux 0 gives 9, which differs from the remembered 11, so port 1
// is written.
INSTANTIATE_TEST_SUITE_P(
    Images, ControlImageTest,
    ::testing::Values(ImageCase{"FirstTransferAfterStart", no_control_image, 0, false, {port1(8), byte(0x41)}},
                      ImageCase{"FirstCharacterAfterStart", no_control_image, 1, true, {port1(11), byte(0x41)}},
                      ImageCase{"InstructionAfterInstruction", 8, 0, false, {byte(0x41)}},
                      ImageCase{"CharacterAfterCharacter", 9, 0, true, {byte(0x41)}},
                      ImageCase{"CharacterAfterInstruction", 8, 0, true, {port1(9), byte(0x41)}},
                      ImageCase{"InstructionAfterCharacter", 9, 0, false, {port1(8), byte(0x41)}},
                      ImageCase{"AuxLineRaised", 8, 1, false, {port1(10), byte(0x41)}},
                      ImageCase{"AuxLineDropped", 11, 0, true, {port1(9), byte(0x41)}}),
    test_support::case_name);

// Idle writes carry only the aux bit, 0 or 2, and go out without consulting or updating the
// remembered image.
TEST_F(PanelDriverTest, IdleWriteLeavesTheLastControlImage) {
    bus.control_image = 9;
    for (const std::int16_t aux : {0, 1}) {
        bus.aux_line = aux;
        lcd_control_idle(bus);
    }
    EXPECT_EQ(take_calls(), (Calls{port1(0), port1(2)}));
    EXPECT_EQ(bus.control_image, 9);
}

TEST_F(PanelDriverTest, SelectMaskPicksTheExtendedCode) {
    // Matches the control value passed below, so no port 1 writes mix with the eight data bytes.
    bus.control_image = 8;
    // Only an exact 1, 2, 4 or 8 selects codes 0 to 3. Anything else falls back to code 0,
    // including 3, which has two bits set, and -8.
    for (const std::int16_t mask : {1, 2, 4, 8, 0, 3, 16, -8}) {
        lcd_transfer(bus, 0x55, 8, mask);
    }
    const Calls expected{{BoardCall::Kind::out, 0, 0x55, 1}, {BoardCall::Kind::out, 1, 0x55, 1},
                         {BoardCall::Kind::out, 2, 0x55, 1}, {BoardCall::Kind::out, 3, 0x55, 1},
                         {BoardCall::Kind::out, 0, 0x55, 1}, {BoardCall::Kind::out, 0, 0x55, 1},
                         {BoardCall::Kind::out, 0, 0x55, 1}, {BoardCall::Kind::out, 0, 0x55, 1}};
    EXPECT_EQ(take_calls(), expected);
}

struct InstructionCase {
    // A plain function pointer, so the lambdas in the cases must capture nothing; their arguments
    // are written into their bodies.
    void (*operation)(PanelBus& bus);
    std::int32_t instruction;
    friend std::ostream& operator<<(std::ostream& out, const InstructionCase& c) {
        return out << "instruction " << c.instruction;
    }
};

// Each case sends another instruction byte.
std::string name_of(const InstructionCase& c) {
    // GoogleTest rejects duplicate names within a suite, so a second case with an instruction byte
    // already listed would need a different naming scheme.
    return "Instruction0x" + test_support::hex_name(static_cast<std::uint32_t>(c.instruction));
}

class InstructionTest : public PanelDriverTest, public ::testing::WithParamInterface<InstructionCase> {};

// Flags are the controller's instruction bits, added as they come.
TEST_P(InstructionTest, SendsOneInstructionByte) {
    bus.control_image = 8;
    GetParam().operation(bus);
    EXPECT_EQ(take_calls(), Calls{byte(GetParam().instruction)});
}

INSTANTIATE_TEST_SUITE_P(
    Instructions, InstructionTest,
    ::testing::Values(InstructionCase{[](PanelBus& bus) { lcd_clear(bus); }, 0x01}, InstructionCase{[](PanelBus& bus) { lcd_entry_mode(bus, 1, 0); }, 0x06},
                      InstructionCase{[](PanelBus& bus) { lcd_entry_mode(bus, 0, 1); }, 0x05},
                      InstructionCase{[](PanelBus& bus) { lcd_display_control(bus, 1, 0, 0); }, 0x0C},
                      InstructionCase{[](PanelBus& bus) { lcd_display_control(bus, 1, 1, 1); }, 0x0F},
                      InstructionCase{[](PanelBus& bus) { lcd_function_set(bus, 1, 1, 0); }, 0x38},
                      InstructionCase{[](PanelBus& bus) { lcd_function_set(bus, 0, 0, 1); }, 0x24},
                      InstructionCase{[](PanelBus& bus) { lcd_entry_mode(bus, 2, 0); }, 0x08},
                      InstructionCase{[](PanelBus& bus) { lcd_locate(bus, 0, 0); }, 0x80}, InstructionCase{[](PanelBus& bus) { lcd_locate(bus, 15, 0); }, 0x8F},
                      InstructionCase{[](PanelBus& bus) { lcd_locate(bus, 0, 1); }, 0xC0},
                      InstructionCase{[](PanelBus& bus) { lcd_locate(bus, 15, 1); }, 0xCF}),
    test_support::case_name);

TEST_F(PanelDriverTest, LocateOutOfRangeSendsNothing) {
    bus.control_image = 8;
    const std::vector<std::pair<std::int16_t, std::int16_t>> outside{{16, 0}, {-1, 0}, {0, 2}, {0, -1}, {-1, 2}};
    for (const auto& [column, line] : outside) {
        lcd_locate(bus, column, line);
    }
    EXPECT_TRUE(take_calls().empty());
    EXPECT_EQ(bus.control_image, 8);
}

struct PrintCase {
    const char* name;
    std::string text;
    std::size_t sent;  // bytes that reach the panel
    friend std::ostream& operator<<(std::ostream& out, const PrintCase& c) { return out << c.name; }
};

class PrintTest : public PanelDriverTest, public ::testing::WithParamInterface<PrintCase> {};

TEST_P(PrintTest, SendsTheBytesBeforeTheFirstZero) {
    const PrintCase& c = GetParam();
    bus.control_image = 9;
    lcd_print(bus, c.text);

    Calls expected;
    for (std::size_t i = 0; i < c.sent; ++i) {
        // Plain char may be signed, so without the cast a code such as 0xCA could turn into a
        // negative expected value.
        expected.push_back(byte(static_cast<std::uint8_t>(c.text[i])));
    }
    EXPECT_EQ(take_calls(), expected);
}

// Texts with a zero inside are built with an explicit length, because a bare literal would end at
// the zero and never test the cut. The 40000-byte text stops at 32767, the largest signed 16-bit
// value, and the last case shows that exactly this length passes whole.
INSTANTIATE_TEST_SUITE_P(
    Texts, PrintTest,
    ::testing::Values(PrintCase{"Empty", "", 0}, PrintCase{"StartsWithZero", std::string("\0AB", 3), 0},
                      PrintCase{"ZeroInside", std::string("AB\0CD", 5), 2},
                      PrintCase{"TwentyBytesUncut", "ABCDEFGHIJKLMNOPQRST", 20},
                      PrintCase{"HalfwidthKatakanaUnchanged", "\xCA\xDD\xD6\xB3", 4},
                      PrintCase{"DoubleByteAsTwoCodes", "\x8E\x9E\x8A\xD4", 4},
                      PrintCase{"AtMost32767Bytes", std::string(40000, 'z'), 32767},
                      PrintCase{"ExactlyTheLimit", std::string(32767, 'y'), 32767}),
    test_support::case_name);

TEST_F(PanelDriverTest, CharacterCodesThatLookLikeControlImagesAreData) {
    bus.control_image = 9;
    lcd_locate(bus, 0, 0);
    // These codes equal the four transfer images 8 to 11, yet they must go out as bytes and leave
    // the image at 9, with no further port 1 write.
    lcd_print(bus, "\x08\x09\x0A\x0B");
    EXPECT_EQ(take_calls(),
              (Calls{port1(8), byte(0x80), port1(9), byte(0x08), byte(0x09), byte(0x0A), byte(0x0B)}));
}

TEST_F(PanelDriverTest, FailedBoardWritesDoNotStopTheDriver) {
    // The recorder answers every uio_out with -1, as with no board attached.
    lcd_clear(bus);
    lcd_print(bus, "ok");
    EXPECT_EQ(take_calls(), (Calls{port1(8), byte(0x01), port1(9), byte('o'), byte('k')}));
    // The fixture's bus remembers the image even though the write of it failed.
    EXPECT_EQ(bus.control_image, 9);
}

}  // namespace

namespace {

// The recorder fails every write. The panel layer's bus stops at the first, and leaves the
// control image unknown, so the next transfer writes it again; the window's bus (the
// fixture's) sends its whole sequence, as the tests above show.
TEST_F(PanelDriverTest, AFailedWriteStopsAPanelLayerBusAndLeavesItsImageUnknown) {
    PanelBus layer(0);
    lcd_locate(layer, 0, 1);
    lcd_print(layer, "AB");
    // The write of image 8 fails, so neither the address byte nor the two characters are
    // attempted.
    EXPECT_EQ(take_calls(), Calls{port1(8)});
    EXPECT_TRUE(layer.failed());
    EXPECT_EQ(layer.control_image, no_control_image);

    // The failure holds until it is cleared here; without this call the next print would send
    // nothing, just as "AB" did.
    layer.forget_failure();
    lcd_print(layer, "C");
    // An unknown image differs from 9, so port 1 is tried again; that write fails too, and the
    // character itself is never sent.
    EXPECT_EQ(take_calls(), Calls{port1(9)});
    EXPECT_EQ(layer.control_image, no_control_image);
}

}  // namespace
