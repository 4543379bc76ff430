// libtessel.so over the real hidapi hidraw backend, against HID devices mocked with umockdev.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <ostream>
#include <vector>

#include "board_report.h"
#include "mocked_hid.h"
#include "tessel.h"
#include "usbio_board.h"

namespace {

using mocked::Bytes;
using test_support::board_report;
using mocked::Device;

const Device board{.vendor_id = 0x1352, .product_id = 0x0100};
const Device foreign{.vendor_id = 0x845E, .product_id = 0x0001};

// Answers every read request with one reply: the report id, the command echoed, value.
class ReplyingDevice : public sim::ReportEndpoint {
public:
    ReplyingDevice(std::size_t length, std::uint8_t report_id, std::uint8_t value)
        : length_(length), report_id_(report_id), value_(value) {}

    void receive_output_report(std::span<const std::uint8_t> written) override {
        const std::uint8_t command = written.size() > 1 ? written[1] : 0;
        if ((command >= 0x03 && command <= 0x04) || (command >= 0x14 && command <= 0x17)) {
            Bytes reply = board_report(command, value_, length_);
            reply[0] = report_id_;
            replies_.push_back(reply);
        }
    }
    std::optional<std::vector<std::uint8_t>> next_input_report() override {
        if (replies_.empty()) {
            return std::nullopt;
        }
        Bytes next = replies_.front();
        replies_.pop_front();
        return next;
    }

private:
    std::size_t length_;
    std::uint8_t report_id_;
    std::uint8_t value_;
    std::deque<Bytes> replies_;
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

struct PairCase {
    std::uint16_t vendor_id;
    std::uint16_t product_id;
    bool admitted;
    friend std::ostream& operator<<(std::ostream& out, const PairCase& c) {
        return out << std::hex << c.vendor_id << ':' << c.product_id;
    }
};

class SupportedPair : public HidrawBackend, public ::testing::WithParamInterface<PairCase> {};

TEST_P(SupportedPair, IsAdmittedOnlyAsAPair) {
    const PairCase& c = GetParam();
    const int device = hid.add({.vendor_id = c.vendor_id, .product_id = c.product_id});

    EXPECT_EQ(uio_find(0, 0, 0, 0), c.admitted ? 0 : -2);
    EXPECT_EQ(uio_getdevs(0, 0, 0, 0), c.admitted ? -1 : 0);
    EXPECT_EQ(uio_out(0, 1, 0, 0), c.admitted ? 0 : -1);
    EXPECT_EQ(hid.written(device).size(), c.admitted ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Pairs, SupportedPair,
                         ::testing::Values(PairCase{0x0BFE, 0x1003, true}, PairCase{0x12ED, 0x1003, true},
                                           PairCase{0x1352, 0x0100, true}, PairCase{0x0BFE, 0x0100, false},
                                           PairCase{0x1352, 0x1003, false}));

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
    [](const ::testing::TestParamInfo<CallCase>& info) { return info.param.name; });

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
                         [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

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

}  // namespace
