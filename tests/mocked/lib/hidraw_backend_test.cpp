// libtessel.so over the real hidapi hidraw backend, against HID devices mocked with umockdev.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <ostream>
#include <vector>

#include "case_names.h"
#include "board_report.h"
#include "mocked_hid.h"
#include "queued_replies.h"
#include "supported_pairs.h"
#include "tessel.h"
#include "usbio_board.h"

namespace {

using mocked::Bytes;
using test_support::board_report;
using mocked::Device;

const Device board{.vendor_id = 0x1352, .product_id = 0x0100};
const Device foreign{.vendor_id = 0x845E, .product_id = 0x0001};

// Answers every read request with one reply: the report id, the command echoed, value.
class ReplyingDevice : public sim::QueuedReplies {
public:
    ReplyingDevice(std::size_t length, std::uint8_t report_id, std::uint8_t value)
        : length_(length), report_id_(report_id), value_(value) {}

    void receive_output_report(std::span<const std::uint8_t> written) override {
        const std::uint8_t command = written.size() > 1 ? written[1] : 0;
        if ((command >= 0x03 && command <= 0x04) || (command >= 0x14 && command <= 0x17)) {
            Bytes reply = board_report(command, value_, std::max<std::size_t>(length_, 3));
            reply[0] = report_id_;
            reply.resize(length_);  // a reply cut short
            queue_reply(reply);
        }
    }

private:
    std::size_t length_;
    std::uint8_t report_id_;
    std::uint8_t value_;
};

class HidrawBackend : public ::testing::Test {
protected:
    // The library lives on between the tests of one process: leave it as it was loaded.
    void TearDown() override {
        uio_seldev(0, 0, 0, 0);
        uio_free(0, 0, 0, 0);
    }

    mocked::MockedHid hid;
};

TEST_F(HidrawBackend, FindsTheBoardAmongForeignDevices) {
    const int before = hid.add(foreign);
    const int target = hid.add(board);
    const int after = hid.add(foreign);

    EXPECT_EQ(uio_find(0, 0, 0, 0), 0);
    EXPECT_EQ(uio_getdevs(0, 0, 0, 0), -1);
    EXPECT_EQ(uio_out(1, 10, 0, 0), 0);

    EXPECT_EQ(hid.written(target), std::vector<Bytes>{board_report(0x02, 0x0A)});
    EXPECT_TRUE(hid.written(before).empty());
    EXPECT_TRUE(hid.written(after).empty());
}

TEST_F(HidrawBackend, NoBoardAtAll) {
    std::int32_t value = 12345;

    EXPECT_EQ(uio_find(0, 0, 0, 0), -2);
    EXPECT_EQ(uio_getdevs(0, 0, 0, 0), 0);
    EXPECT_EQ(uio_out(0, 1, 0, 0), -1);
    EXPECT_EQ(uio_inp(&value, 0, 0, 0), -1);
    EXPECT_EQ(value, 12345);
}

TEST_F(HidrawBackend, NodeThatCannotBeOpenedIsSkipped) {
    hid.add({.vendor_id = 0x0BFE, .product_id = 0x1003, .opens = false});
    const int reachable = hid.add(board);

    EXPECT_EQ(uio_find(0, 0, 0, 0), 0);
    EXPECT_EQ(uio_getdevs(0, 0, 0, 0), -1);
    EXPECT_EQ(uio_out(0, 0x33, 0, 0), 0);
    EXPECT_EQ(hid.written(reachable), std::vector<Bytes>{board_report(0x01, 0x33)});
}

TEST_F(HidrawBackend, SelectedRowGetsTheReports) {
    const int first = hid.add(board);
    const int second = hid.add({.vendor_id = 0x12ED, .product_id = 0x1003});

    EXPECT_EQ(uio_find(0, 0, 0, 0), 0);
    EXPECT_EQ(uio_getdevs(0, 0, 0, 0), -2);
    EXPECT_EQ(uio_seldev(1, 0, 0, 0), 0);
    EXPECT_EQ(uio_out(1, 0x44, 0, 0), 0);

    EXPECT_TRUE(hid.written(first).empty());
    EXPECT_EQ(hid.written(second), std::vector<Bytes>{board_report(0x02, 0x44)});
}

TEST_F(HidrawBackend, TransferAfterFreeFindsTheBoardAgain) {
    const int target = hid.add(board);
    ASSERT_EQ(uio_find(0, 0, 0, 0), 0);
    EXPECT_EQ(uio_free(0, 0, 0, 0), 0);
    EXPECT_EQ(uio_getdevs(0, 0, 0, 0), 0);

    EXPECT_EQ(uio_out(0, 7, 0, 0), 0);
    EXPECT_EQ(uio_getdevs(0, 0, 0, 0), -1);
    EXPECT_EQ(hid.written(target), std::vector<Bytes>{board_report(0x01, 0x07)});
}

TEST_F(HidrawBackend, ReadWithoutAReplyFails) {
    hid.add(board);  // records the request, never answers
    std::int32_t value = 12345;

    EXPECT_EQ(uio_inp(&value, 0, 0, 0), -2);
    EXPECT_EQ(value, 12345);
}

class SupportedPair : public HidrawBackend, public ::testing::WithParamInterface<test_support::PairCase> {};

TEST_P(SupportedPair, IsAdmittedOnlyAsAPair) {
    const test_support::PairCase& c = GetParam();
    const int device = hid.add({.vendor_id = c.vendor_id, .product_id = c.product_id});

    EXPECT_EQ(uio_find(0, 0, 0, 0), c.admitted ? 0 : -2);
    EXPECT_EQ(uio_getdevs(0, 0, 0, 0), c.admitted ? -1 : 0);
    EXPECT_EQ(uio_out(0, 1, 0, 0), c.admitted ? 0 : -1);
    EXPECT_EQ(hid.written(device).size(), c.admitted ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Pairs, SupportedPair, ::testing::ValuesIn(test_support::pair_cases), test_support::case_name);

// One call and the report it puts on the node of a board with 8-byte reports.
struct CallCase {
    const char* name;
    std::int32_t (*call)();
    std::int32_t result;
    Bytes written;
    friend std::ostream& operator<<(std::ostream& out, const CallCase& c) { return out << c.name; }
};

class CallReport : public HidrawBackend, public ::testing::WithParamInterface<CallCase> {};

TEST_P(CallReport, ReachesTheNodeAsBuilt) {
    const CallCase& c = GetParam();
    const int target = hid.add({.vendor_id = 0x0BFE, .product_id = 0x1003,
                                .endpoint = std::make_shared<ReplyingDevice>(9, 0, 0x21)});

    EXPECT_EQ(c.call(), c.result);

    const std::vector<Bytes> expected = c.written.empty() ? std::vector<Bytes>{} : std::vector<Bytes>{c.written};
    EXPECT_EQ(hid.written(target), expected);
}

std::int32_t read_value(std::int32_t port, std::int32_t extended) {
    std::int32_t value = -7;
    const std::int32_t result = uio_inp(&value, port, extended, 0);
    return result == 0 ? value : -1000 + result;
}

INSTANTIATE_TEST_SUITE_P(
    SixCalls, CallReport,
    ::testing::Values(
        CallCase{"ControlImageToPort1", [] { return uio_out(1, 10, 0, 0); }, 0, board_report(0x02, 0x0A)},
        CallCase{"PanelByteWithCode3", [] { return uio_out(3, 0x30, 1, 0); }, 0, board_report(0x13, 0x30)},
        CallCase{"LowByteOfTheValue", [] { return uio_out(2, 0x1FF, 0, 0); }, 0, board_report(0x01, 0xFF)},
        CallCase{"ExtendedReadCode1", [] { return read_value(5, 1); }, 0x21, board_report(0x15, 0x00)},
        CallCase{"PlainReadPort0", [] { return read_value(0, 0); }, 0x21, board_report(0x03, 0x00)},
        CallCase{"FindSendsNothing", [] { return uio_find(0, 0, 0, 0); }, 0, {}},
        CallCase{"CountSendsNothing", [] { return uio_find(0, 0, 0, 0) + uio_getdevs(0, 0, 0, 0); }, -1, {}},
        CallCase{"SelectSendsNothing", [] { return uio_find(0, 0, 0, 0) + uio_seldev(0, 0, 0, 0); }, 0, {}},
        CallCase{"FreeSendsNothing", [] { return uio_find(0, 0, 0, 0) + uio_free(0, 0, 0, 0); }, 0, {}}),
    test_support::case_name);

// Report lengths as the descriptor declares them, the id byte included, both ways.
struct LayoutCase {
    const char* name;
    std::uint8_t report_bytes;
    std::optional<std::uint8_t> report_id;
    friend std::ostream& operator<<(std::ostream& out, const LayoutCase& c) { return out << c.name; }
};

class ReportLayout : public HidrawBackend, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(ReportLayout, SetsTheLengthOfEveryReport) {
    const LayoutCase& c = GetParam();
    const std::size_t length = c.report_bytes + 1u;
    const std::uint8_t id_on_the_wire = c.report_id.value_or(0);
    const int target = hid.add({.report_bytes = c.report_bytes, .report_id = c.report_id,
                                .endpoint = std::make_shared<ReplyingDevice>(length, id_on_the_wire, 0xA5)});
    std::int32_t value = 0;

    EXPECT_EQ(uio_out(1, 0x0B, 0, 0), 0);
    EXPECT_EQ(uio_inp(&value, 1, 0, 0), 0);
    EXPECT_EQ(value, 0xA5);
    EXPECT_EQ(hid.written(target),
              (std::vector<Bytes>{board_report(0x02, 0x0B, length), board_report(0x04, 0x00, length)}));
}

INSTANTIATE_TEST_SUITE_P(Descriptors, ReportLayout,
                         ::testing::Values(LayoutCase{"NineBytes", 8, std::nullopt},
                                           LayoutCase{"SixtyFiveBytes", 64, std::nullopt},
                                           LayoutCase{"NumberedReports", 8, std::uint8_t{1}}),
                         test_support::case_name);

// The emulated board latches port 0 and reads it back: every byte value crosses the node.
class ReplyByte : public HidrawBackend, public ::testing::WithParamInterface<std::uint8_t> {};

TEST_P(ReplyByte, ReachesTheCallerUnchanged) {
    hid.add({.endpoint = std::make_shared<sim::UsbIoBoard>()});
    std::int32_t value = -1;

    EXPECT_EQ(uio_out(0, GetParam(), 0, 0), 0);
    EXPECT_EQ(uio_inp(&value, 0, 0, 0), 0);
    EXPECT_EQ(value, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Values, ReplyByte,
                         ::testing::Values(0x00, 0x03, 0x0A, 0x0D, 0x11, 0x13, 0x1A, 0x7F, 0xFF),
                         [](const ::testing::TestParamInfo<std::uint8_t>& info) {
                             return "Byte" + std::to_string(info.param);
                         });

// A read's outcome by the reply the board gives: in time, late, short or never. The
// reply timeout is a second: a reply 300 ms late is still read; none at all fails after
// the whole second (and well before a stuck read would be noticed).
struct ReplyCase {
    const char* name;
    std::size_t reply_length;  // 0: the board never answers
    std::chrono::milliseconds delay;
    std::int32_t result;
    std::chrono::milliseconds least_time;
    friend std::ostream& operator<<(std::ostream& out, const ReplyCase& c) { return out << c.name; }
};

class ReplyOutcome : public HidrawBackend, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(ReplyOutcome, GivesTheValueOnlyForAWholeReply) {
    const ReplyCase& c = GetParam();
    std::shared_ptr<sim::ReportEndpoint> endpoint;
    if (c.reply_length > 0) {
        endpoint = std::make_shared<ReplyingDevice>(c.reply_length, 0, 0x5A);
    }
    const int target = hid.add({.endpoint = endpoint, .first_reply_delay = c.delay});
    ASSERT_EQ(uio_find(0, 0, 0, 0), 0);
    std::int32_t value = 12345;

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(uio_inp(&value, 1, 0, 0), c.result);
    const auto took = std::chrono::steady_clock::now() - start;

    EXPECT_EQ(value, c.result == 0 ? 0x5A : 12345);
    EXPECT_GE(took, c.least_time);
    EXPECT_LT(took, std::chrono::seconds(20));
    EXPECT_EQ(hid.written(target), std::vector<Bytes>{board_report(0x04, 0x00)});
}

using std::chrono::milliseconds;

INSTANTIATE_TEST_SUITE_P(
    Replies, ReplyOutcome,
    ::testing::Values(ReplyCase{"WholeReply", 9, milliseconds(0), 0, milliseconds(50)},
                      ReplyCase{"ThreeBytesReachTheValue", 3, milliseconds(0), 0, milliseconds(50)},
                      ReplyCase{"TwoBytesStopShortOfTheValue", 2, milliseconds(0), -2, milliseconds(50)},
                      ReplyCase{"ReplyThreeHundredMsLate", 9, milliseconds(300), 0, milliseconds(300)},
                      ReplyCase{"NoReplyFailsAfterASecond", 0, milliseconds(0), -2, milliseconds(1000)}),
    test_support::case_name);

// Rounds of writing port 1 and reading it back from the emulated board, which latches the
// port: each read must give its own round's value, never an earlier reply. A round takes
// about 50 ms, so the reply that comes 1.2 s after its request would land amid the rounds
// that follow the read that gave up on it.
struct StaleCase {
    const char* name;
    Device device;
    std::vector<std::int32_t> results;  // each round's result; the value is the round's
    friend std::ostream& operator<<(std::ostream& out, const StaleCase& c) { return out << c.name; }
};

class StaleReply : public HidrawBackend, public ::testing::WithParamInterface<StaleCase> {};

TEST_P(StaleReply, NeverPassesForTheNextRequests) {
    const StaleCase& c = GetParam();
    Device device = c.device;
    device.endpoint = std::make_shared<sim::UsbIoBoard>();
    hid.add(device);
    ASSERT_EQ(uio_find(0, 0, 0, 0), 0);

    for (std::size_t round = 0; round < c.results.size(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const auto latched = static_cast<std::int32_t>(0x40 + round);
        std::int32_t value = -1;
        EXPECT_EQ(uio_out(1, latched, 0, 0), 0);
        EXPECT_EQ(uio_inp(&value, 1, 0, 0), c.results[round]);
        EXPECT_EQ(value, c.results[round] == 0 ? latched : -1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Boards, StaleReply,
    ::testing::Values(StaleCase{"PromptBoard", Device{}, {0, 0, 0}},
                      StaleCase{"FirstReplyAfterTheReadGaveUp", Device{.first_reply_delay = milliseconds(1200)},
                                {-2, 0, 0, 0, 0, 0, 0, 0}},
                      StaleCase{"EveryReplyTwice", Device{.replies_twice = true}, {0, 0, 0}},
                      // The late reply lands after the next request, and each reply after
                      // comes while the next round's read waits: only the wait for the late
                      // reply keeps every read on its own round's value.
                      StaleCase{"EveryReplyLateTheFirstPastTheTimeout",
                                Device{.first_reply_delay = milliseconds(1100), .reply_delay = milliseconds(200)},
                                {-2, 0, 0, 0, 0}}),
    test_support::case_name);

// A board whose descriptor declares no reports the transfers can carry is not admitted,
// as a board whose capabilities cannot be read on Windows: the usable board after it is
// row 0, and nothing is written to the other.
struct UnusableCase {
    const char* name;
    Bytes descriptor;
    friend std::ostream& operator<<(std::ostream& out, const UnusableCase& c) { return out << c.name; }
};

class UnusableDescriptor : public HidrawBackend, public ::testing::WithParamInterface<UnusableCase> {};

TEST_P(UnusableDescriptor, KeepsTheBoardOutOfTheTable) {
    const int unusable = hid.add({.descriptor = GetParam().descriptor});
    const int usable = hid.add({.vendor_id = 0x0BFE, .product_id = 0x1003});

    EXPECT_EQ(uio_find(0, 0, 0, 0), 0);
    EXPECT_EQ(uio_getdevs(0, 0, 0, 0), -1);
    EXPECT_EQ(uio_out(0, 0x66, 0, 0), 0);
    EXPECT_TRUE(hid.written(unusable).empty());
    EXPECT_EQ(hid.written(usable), std::vector<Bytes>{board_report(0x01, 0x66)});
}

// Vendor page, application collection, 8-bit fields; then the reports.
Bytes vendor_collection(Bytes reports) {
    Bytes bytes{0x06, 0xA0, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08};
    bytes.insert(bytes.end(), reports.begin(), reports.end());
    bytes.push_back(0xC0);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Descriptors, UnusableDescriptor,
    ::testing::Values(
        UnusableCase{"Empty", {}},
        UnusableCase{"CutOff", {0x06, 0xA0, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF}},
        UnusableCase{"NoOutputReport", vendor_collection({0x95, 0x08, 0x81, 0x02})},
        UnusableCase{"NoInputReport", vendor_collection({0x95, 0x08, 0x91, 0x02})},
        UnusableCase{"OutputWithoutRoomForTheValue", vendor_collection({0x95, 0x08, 0x81, 0x02, 0x95, 0x01, 0x91, 0x02})},
        // A report size given in 32 bits, too big for any transfer.
        UnusableCase{"ThirtyTwoBitReportSize",
                     vendor_collection({0x77, 0xFF, 0xFF, 0xFF, 0xFF, 0x95, 0x08, 0x81, 0x02, 0x91, 0x02})},
        UnusableCase{"ReportsLongerThanTheBuffer", vendor_collection({0x96, 0x80, 0x00, 0x81, 0x02, 0x91, 0x02})}),
    test_support::case_name);

}  // namespace
