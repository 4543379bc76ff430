/*
 * Drives uio_out and uio_inp against a simulated board and checks the reports written, the value
 * handed back, the return code and the order of bus steps. A test plugs a board whose endpoint
 * queues one reply for each report it receives, makes the transfer, then reads the evidence from
 * the bus. Where discovery would blur the picture, the test runs it first and clears the recorded
 * steps.
 */
#include <algorithm>
#include <memory>

#include <ostream>

#include "board_report.h"
#include "case_names.h"
#include "library_fixture.h"
#include "queued_replies.h"

namespace tessel_test {
namespace {

using sim::Step;
using test_support::board_report;
using Reports = std::vector<std::vector<std::uint8_t>>;

// A device that answers every report with a reply of its input length whose byte 2 the
// test chooses.
class AnsweringDevice : public sim::QueuedReplies {
public:
    AnsweringDevice(std::uint8_t answer, std::uint16_t length) : answer_(answer), length_(length) {}
    void receive_output_report(std::span<const std::uint8_t>) override {
        // The reply holds at least 3 bytes, so byte 2 exists even when a test plugs a board with
        // input length 0.
        queue_reply(board_report(0, answer_, std::max<std::size_t>(length_, 3)));
    }

private:
    std::uint8_t answer_;
    std::uint16_t length_;
};

class TransferTest : public LibraryTest {
protected:
    // Returns the interface id the bus gave the board, which the tests need to look up its reports
    // or make it fail. The setup is a copy of board_c, and the device answers with the same input
    // length the setup announces.
    int plug_board(std::uint16_t input_length = 9, std::uint16_t output_length = 9, std::uint8_t answer = 0x5A) {
        sim::InterfaceSetup setup = board_c;
        setup.input_length = input_length;
        setup.output_length = output_length;
        setup.endpoint = std::make_shared<AnsweringDevice>(answer, input_length);
        return bus().plug(setup);
    }
};

// The first four fields are the arguments of uio_out; the last two are the bytes expected at index
// 1 and 2 of the report.
struct OutCase {
    std::int32_t port;
    std::int32_t value;
    std::int32_t extended;
    std::int32_t fourth;
    std::uint8_t command;
    std::uint8_t byte2;
    friend std::ostream& operator<<(std::ostream& out, const OutCase& c) {
        return out << "uio_out(" << c.port << ", " << c.value << ", " << c.extended << ", " << c.fourth << ")";
    }
};

// "Port0_Value0x12_Plain", "Port6_Value0x1_ExtendedMinus1", "..._FourthMinus77".
std::string extended_name(std::int32_t extended) {
    return extended == 0 ? "Plain" : "Extended" + test_support::signed_name(extended);
}
// Test names allow no minus sign, so signs are spelled out: a value of -1 becomes "Minus0x1". The
// fourth argument appears only when it is not 0.
std::string name_of(const OutCase& c) {
    const std::string value = c.value < 0 ? "Minus0x" + test_support::hex_name(static_cast<std::uint32_t>(-c.value), 1)
                                          : "0x" + test_support::hex_name(static_cast<std::uint32_t>(c.value), 1);
    const std::string fourth = c.fourth == 0 ? "" : "_Fourth" + test_support::signed_name(c.fourth);
    return "Port" + test_support::signed_name(c.port) + "_Value" + value + "_" + extended_name(c.extended) + fourth;
}

// TransferTest already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class OutCommandTest : public TransferTest, public ::testing::WithParamInterface<OutCase> {};

TEST_P(OutCommandTest, BuildsTheRequestReport) {
    const OutCase& c = GetParam();
    const int board = plug_board();

    EXPECT_EQ(uio_out(c.port, c.value, c.extended, c.fourth), 0);
    // Comparing the whole list also proves that exactly one report went out.
    EXPECT_EQ(bus().written_reports(board), Reports{board_report(c.command, c.byte2)});
}

// With extended 0 the parity of the port picks the command: 0 and 2 give 0x01, 1 and 3 give 0x02.
// Any other extended value, -1 included, gives 0x10 plus the port modulo 4, so port 7 gives 0x13.
// Only the low byte of the value is sent: 0x1FF becomes 0xFF and 256 becomes 0x00. The fourth
// argument leaves the report unchanged.
INSTANTIATE_TEST_SUITE_P(Commands, OutCommandTest,
                         ::testing::Values(OutCase{0, 0x12, 0, 0, 0x01, 0x12}, OutCase{1, 10, 0, 0, 0x02, 0x0A},
                                           OutCase{2, 0x1FF, 0, 0, 0x01, 0xFF}, OutCase{3, -1, 0, 0, 0x02, 0xFF},
                                           OutCase{1, 256, 0, 0, 0x02, 0x00}, OutCase{0, 7, 1, 0, 0x10, 7},
                                           OutCase{1, 7, 1, 0, 0x11, 7}, OutCase{2, 7, 1, 0, 0x12, 7},
                                           OutCase{3, 0x30, 1, 0, 0x13, 0x30}, OutCase{4, 1, 1, 0, 0x10, 1},
                                           OutCase{7, 1, 1, 0, 0x13, 1}, OutCase{5, 1, 2, 0, 0x11, 1},
                                           OutCase{6, 1, -1, 0, 0x12, 1}, OutCase{1, 9, 0, -77, 0x02, 9}),
                         test_support::case_name);

struct InpCase {
    std::int32_t port;
    std::int32_t extended;
    std::uint8_t command;
    friend std::ostream& operator<<(std::ostream& out, const InpCase& c) {
        return out << "uio_inp(port " << c.port << ", extended " << c.extended << ")";
    }
};

std::string name_of(const InpCase& c) {
    return "Port" + test_support::signed_name(c.port) + "_" + extended_name(c.extended);
}

class InpCommandTest : public TransferTest, public ::testing::WithParamInterface<InpCase> {};

TEST_P(InpCommandTest, BuildsTheRequestAndDeliversByteTwo) {
    const InpCase& c = GetParam();
    const int board = plug_board(9, 9, 0xFF);

    // Starting from -5 with a reply of 0xFF shows that the whole integer is replaced and the byte
    // is not sign-extended: storing just the low byte, or extending its sign, would leave -1
    // instead of 255.
    std::int32_t value = -5;
    EXPECT_EQ(uio_inp(&value, c.port, c.extended, 123), 0);
    EXPECT_EQ(value, 255);
    EXPECT_EQ(bus().written_reports(board), Reports{board_report(c.command, 0)});
}

// Plain reads use 0x03 for even ports and 0x04 for odd ones; extended reads use 0x14 plus the port
// modulo 4, so port 5 gives 0x15.
INSTANTIATE_TEST_SUITE_P(Commands, InpCommandTest,
                         ::testing::Values(InpCase{0, 0, 0x03}, InpCase{1, 0, 0x04}, InpCase{2, 0, 0x03},
                                           InpCase{3, 0, 0x04}, InpCase{0, 1, 0x14}, InpCase{3, 1, 0x17},
                                           InpCase{4, 1, 0x14}, InpCase{5, 1, 0x15}, InpCase{7, -1, 0x17}),
                         test_support::case_name);

TEST_F(TransferTest, WritesExactlyTheOutputReportLength) {
    for (const std::uint16_t length : {3, 9, 65, 128}) {
        // Reloading drops the board of the previous round, so the transfer can only reach the one
        // plugged next.
        SetUp();
        const int board = plug_board(9, length);
        EXPECT_EQ(uio_out(1, 0xA5, 0, 0), 0);
        EXPECT_EQ(bus().written_reports(board), Reports{board_report(0x02, 0xA5, length)}) << length;
    }
}

// Requests go out with the output report length and replies are read with the input
// length, which need not be the same.
TEST_F(TransferTest, ReadsTheReplyWithTheInputLength) {
    struct Lengths {
        std::uint16_t input;
        std::uint16_t output;
    };
    for (const Lengths& c : {Lengths{9, 9}, Lengths{9, 65}, Lengths{65, 9}, Lengths{3, 128}, Lengths{128, 3}}) {
        SCOPED_TRACE(testing::Message() << "input " << c.input << " output " << c.output);
        SetUp();
        const int board = plug_board(c.input, c.output, 0xC3);
        std::int32_t value = -1;
        EXPECT_EQ(uio_inp(&value, 1, 1, 0), 0);
        EXPECT_EQ(value, 0xC3);
        EXPECT_EQ(bus().written_reports(board), Reports{board_report(0x15, 0, c.output)});
        const std::vector<Step> reads = bus().steps_of(Step::Kind::read);
        ASSERT_EQ(reads.size(), 1u);
        // For a read step, value is the length asked for and bytes is what came back.
        EXPECT_EQ(reads[0].value, c.input);
        EXPECT_EQ(reads[0].bytes, board_report(0, 0xC3, c.input));
    }
}

TEST_F(TransferTest, RefusesReportLengthsOutsideTheBuffer) {
    struct Lengths {
        std::uint16_t input;
        std::uint16_t output;
        std::int32_t out_result;
    };
    // uio_out depends on the output length alone, so it still succeeds with an input length of 0
    // or 129. uio_inp needs both lengths within 1 to 128 and refuses before it writes anything.
    for (const Lengths& c : {Lengths{9, 0, -1}, Lengths{9, 129, -1}, Lengths{0, 9, 0}, Lengths{129, 9, 0}}) {
        SetUp();
        const int board = plug_board(c.input, c.output);
        EXPECT_EQ(uio_out(0, 1, 0, 0), c.out_result);
        // In the last two cases uio_out has just written a report; clearing here makes the checks
        // below speak for uio_inp alone.
        bus().clear_steps();
        std::int32_t value = 42;
        EXPECT_EQ(uio_inp(&value, 0, 0, 0), -1);
        EXPECT_EQ(value, 42);
        EXPECT_TRUE(bus().written_reports(board).empty());
        EXPECT_TRUE(bus().steps_of(Step::Kind::read).empty());
    }
}

TEST_F(TransferTest, ReadWaitsFiftyMillisecondsBetweenRequestAndReply) {
    plug_board();
    // Finding the board beforehand keeps the bind, list and open steps out of the sequence
    // compared below.
    uio_find(0, 0, 0, 0);
    bus().clear_steps();
    std::int32_t value = 0;

    ASSERT_EQ(uio_inp(&value, 1, 0, 0), 0);
    std::vector<Step::Kind> kinds;
    for (const Step& step : bus().steps()) {
        kinds.push_back(step.kind);
    }
    EXPECT_EQ(kinds, (std::vector{Step::Kind::write, Step::Kind::wait, Step::Kind::read}));
    EXPECT_EQ(bus().steps()[1].value, 50u);
}

TEST_F(TransferTest, FailedRequestWriteMeansNoWaitAndNoRead) {
    const int board = plug_board();
    // The board is found while it still works, so the -1 results come from the write and not from
    // discovery.
    uio_find(0, 0, 0, 0);
    bus().fail_writes(board, true);
    bus().clear_steps();
    std::int32_t value = 9;

    EXPECT_EQ(uio_inp(&value, 0, 0, 0), -1);
    EXPECT_EQ(uio_out(0, 1, 0, 0), -1);
    EXPECT_EQ(value, 9);
    EXPECT_TRUE(bus().steps_of(Step::Kind::wait).empty());
    EXPECT_TRUE(bus().steps_of(Step::Kind::read).empty());
}

// The request has gone out and the wait has passed by the time the read fails, hence -2 where a
// failed request gives -1.
TEST_F(TransferTest, FailedReplyReadGivesMinusTwoAndKeepsTheValue) {
    const int board = plug_board();
    bus().fail_reads(board, true);
    std::int32_t value = 9;

    EXPECT_EQ(uio_inp(&value, 0, 0, 0), -2);
    EXPECT_EQ(value, 9);
    EXPECT_EQ(bus().written_reports(board).size(), 1u);
    EXPECT_EQ(bus().steps_of(Step::Kind::wait).size(), 1u);
}

TEST_F(TransferTest, NullValuePointerSendsNothing) {
    const int board = plug_board();

    EXPECT_EQ(uio_inp(nullptr, 0, 0, 0), -1);
    // Not even a bind is recorded, so the pointer is checked ahead of the discovery that a first
    // transfer would start.
    EXPECT_TRUE(bus().steps().empty());
    EXPECT_TRUE(bus().written_reports(board).empty());
}

TEST_F(TransferTest, FirstTransferFindsTheBoardsItself) {
    const int board = plug_board();

    EXPECT_EQ(uio_out(1, 10, 0, 0), 0);
    EXPECT_EQ(bus().steps().front().kind, Step::Kind::bind);
    EXPECT_EQ(bus().written_reports(board).size(), 1u);
    bus().clear_steps();

    // Once the table holds a board, transfers never run discovery again.
    uio_out(1, 10, 0, 0);
    EXPECT_TRUE(bus().steps_of(Step::Kind::list_open).empty());
}

TEST_F(TransferTest, WithoutBoardsEveryTransferSearchesAgain) {
    bus().plug(foreign);
    std::int32_t value = 3;

    EXPECT_EQ(uio_out(1, 10, 0, 0), -1);
    EXPECT_EQ(uio_inp(&value, 0, 0, 0), -1);
    EXPECT_EQ(value, 3);
    // One search for each of the two calls; the foreign interface never enters the table.
    EXPECT_EQ(bus().steps_of(Step::Kind::list_open).size(), 2u);
    EXPECT_TRUE(bus().steps_of(Step::Kind::write).empty());

    // Because the table is still empty, the next transfer searches once more and picks up the new
    // board without an explicit find.
    const int board = plug_board();
    EXPECT_EQ(uio_out(1, 10, 0, 0), 0);
    EXPECT_EQ(bus().written_reports(board).size(), 1u);
}

TEST_F(TransferTest, MissingHidLibraryShowsItsMessageAtEveryTransfer) {
    plug_board();
    bus().set_binding(tessel::platform::Binding::library_missing);

    EXPECT_EQ(uio_out(1, 10, 0, 0), -1);
    EXPECT_EQ(uio_out(1, 10, 0, 0), -1);
    // One message for each failed call: the first failure is not remembered as already told.
    EXPECT_EQ(bus().steps_of(Step::Kind::binding_told).size(), 2u);
}

TEST_F(TransferTest, UnpluggedBoardFailsUntilTheCallerFindsAgain) {
    const int board = plug_board();
    ASSERT_EQ(uio_out(0, 1, 0, 0), 0);
    bus().unplug(board);
    bus().clear_steps();

    EXPECT_EQ(uio_out(0, 1, 0, 0), -1);
    EXPECT_EQ(uio_out(0, 1, 0, 0), -1);
    // An unplugged board keeps its place in the table, so failed writes start no new search. This
    // check stands before uio_getdevs so that it covers the two writes alone.
    EXPECT_TRUE(bus().steps_of(Step::Kind::list_open).empty());
    EXPECT_EQ(uio_getdevs(0, 0, 0, 0), -1);
}

TEST_F(TransferTest, AfterFreeTheNextTransferBindsAndFindsAgain) {
    const int board = plug_board();
    uio_out(0, 1, 0, 0);
    uio_free(0, 0, 0, 0);
    bus().clear_steps();

    EXPECT_EQ(uio_out(0, 2, 0, 0), 0);
    // Asserted, not expected, because the next lines index the first two steps.
    ASSERT_GE(bus().steps().size(), 2u);
    EXPECT_EQ(bus().steps()[0].kind, Step::Kind::bind);
    EXPECT_EQ(bus().steps()[1].kind, Step::Kind::list_open);
    EXPECT_EQ(bus().written_reports(board).back(), board_report(0x01, 2));
}

}  // namespace
}  // namespace tessel_test
