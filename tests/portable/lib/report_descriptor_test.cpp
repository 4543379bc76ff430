// Report lengths from report descriptors, as HidP_GetCaps gives them on Windows.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

#include "case_names.h"
#include "report_descriptor.h"

namespace {

using tessel::platform::report_layout;
using Bytes = std::vector<std::uint8_t>;

struct LayoutCase {
    const char* name;
    Bytes descriptor;
    std::optional<std::uint16_t> input;  // nullopt: the descriptor is refused
    std::uint16_t output;
    bool numbered;
    friend std::ostream& operator<<(std::ostream& out, const LayoutCase& c) { return out << c.name; }
};

class ReportLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ReportLayoutTest, CountsAsHidPGetCaps) {
    const LayoutCase& c = GetParam();
    const auto layout = report_layout(c.descriptor);
    if (!c.input) {
        EXPECT_FALSE(layout.has_value());
        return;
    }
    ASSERT_TRUE(layout.has_value());
    EXPECT_EQ(layout->lengths.input, *c.input);
    EXPECT_EQ(layout->lengths.output, c.output);
    EXPECT_EQ(layout->numbered, c.numbered);
}

// Vendor page, application collection, 8-bit fields of 0-255.
const Bytes head{0x06, 0xA0, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08};

Bytes descriptor(Bytes body) {
    Bytes bytes = head;
    bytes.insert(bytes.end(), body.begin(), body.end());
    bytes.push_back(0xC0);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Descriptors, ReportLayoutTest,
    ::testing::Values(
        // The board's own: 8 bytes each way, no report ids.
        LayoutCase{"EightBytesEachWay", descriptor({0x95, 0x08, 0x09, 0x02, 0x81, 0x02, 0x09, 0x03, 0x91, 0x02}), 9, 9,
                   false},
        LayoutCase{"SixtyFourBytes", descriptor({0x95, 0x40, 0x81, 0x02, 0x91, 0x02}), 65, 65, false},
        LayoutCase{"InputOnly", descriptor({0x95, 0x04, 0x81, 0x02}), 5, 0, false},
        // Several main items add up within one report.
        LayoutCase{"FieldsAddUp", descriptor({0x95, 0x03, 0x81, 0x02, 0x95, 0x05, 0x81, 0x02, 0x95, 0x02, 0x91, 0x02}),
                   9, 3, false},
        // Bits round up to whole bytes: 3 x 1 bit plus 5 bits of padding make one byte.
        LayoutCase{"BitsRoundUp", descriptor({0x75, 0x01, 0x95, 0x03, 0x81, 0x02, 0x75, 0x05, 0x95, 0x01, 0x81, 0x03,
                                              0x75, 0x01, 0x95, 0x01, 0x91, 0x02}),
                   2, 2, false},
        // Numbered reports: the longest of them, plus the id byte.
        LayoutCase{"NumberedTakesTheLongest",
                   descriptor({0x85, 0x01, 0x95, 0x08, 0x81, 0x02, 0x91, 0x02, 0x85, 0x02, 0x95, 0x20, 0x81, 0x02}), 33,
                   9, true},
        // Feature reports do not count.
        LayoutCase{"FeatureIgnored", descriptor({0x95, 0x02, 0x81, 0x02, 0x95, 0x40, 0xB1, 0x02}), 3, 0, false},
        // Push and pop restore the size and the count.
        LayoutCase{"PushPop", descriptor({0x95, 0x02, 0xA4, 0x95, 0x10, 0x81, 0x02, 0xB4, 0x91, 0x02}), 17, 3, false},
        // A two-byte count and a long item.
        LayoutCase{"WideCountAndLongItem", descriptor({0x96, 0x00, 0x01, 0xFE, 0x02, 0x10, 0xAA, 0xBB, 0x91, 0x02}), 0,
                   257, false},
        // Items of four data bytes: a Logical Maximum of 0x7FFFFFFF and a Report Count of 8.
        LayoutCase{"FourByteItems", descriptor({0x27, 0xFF, 0xFF, 0xFF, 0x7F, 0x97, 0x08, 0x00, 0x00, 0x00, 0x81, 0x02,
                                                0x91, 0x02}),
                   9, 9, false},
        // 32-bit fields: two of them make eight bytes.
        LayoutCase{"ThirtyTwoBitFields", descriptor({0x75, 0x20, 0x95, 0x02, 0x81, 0x02, 0x91, 0x02}), 9, 9, false},
        LayoutCase{"Empty", {}, 0, 0, false},
        LayoutCase{"TruncatedItem", {0x06, 0xA0}, std::nullopt, 0, false},
        LayoutCase{"TruncatedLongItem", {0xFE, 0x04, 0x10, 0x00}, std::nullopt, 0, false},
        LayoutCase{"PopWithoutPush", descriptor({0xB4}), std::nullopt, 0, false}),
    test_support::case_name);

// Whether a board with the descriptor can carry the transfers' reports, and why not.
using tessel::platform::DescriptorProblem;

struct VerdictCase {
    const char* name;
    Bytes descriptor;
    DescriptorProblem problem;
    friend std::ostream& operator<<(std::ostream& out, const VerdictCase& c) { return out << c.name; }
};

class DescriptorVerdictTest : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(DescriptorVerdictTest, NamesWhatTheTransfersCannotCarry) {
    EXPECT_EQ(tessel::platform::judge_descriptor(GetParam().descriptor).problem, GetParam().problem);
}

INSTANTIATE_TEST_SUITE_P(
    Descriptors, DescriptorVerdictTest,
    ::testing::Values(
        VerdictCase{"TheBoardsOwn", descriptor({0x95, 0x08, 0x81, 0x02, 0x91, 0x02}), DescriptorProblem::none},
        VerdictCase{"ShortestReports", descriptor({0x95, 0x02, 0x81, 0x02, 0x91, 0x02}), DescriptorProblem::none},
        VerdictCase{"LongestReports", descriptor({0x95, 0x7F, 0x81, 0x02, 0x91, 0x02}), DescriptorProblem::none},
        VerdictCase{"Empty", {}, DescriptorProblem::empty},
        VerdictCase{"CutOff", {0x06, 0xA0, 0xFF, 0x09}, DescriptorProblem::cut_off},
        VerdictCase{"PopWithoutPush", descriptor({0xB4}), DescriptorProblem::cut_off},
        VerdictCase{"CollectionOnly", descriptor({}), DescriptorProblem::no_input_report},
        VerdictCase{"NoOutput", descriptor({0x95, 0x08, 0x81, 0x02}), DescriptorProblem::no_output_report},
        VerdictCase{"InputTooShort", descriptor({0x95, 0x01, 0x81, 0x02, 0x95, 0x08, 0x91, 0x02}),
                    DescriptorProblem::input_too_short},
        VerdictCase{"OutputTooShort", descriptor({0x95, 0x08, 0x81, 0x02, 0x95, 0x01, 0x91, 0x02}),
                    DescriptorProblem::output_too_short},
        VerdictCase{"InputTooLong", descriptor({0x95, 0x80, 0x81, 0x02, 0x95, 0x08, 0x91, 0x02}),
                    DescriptorProblem::input_too_long},
        VerdictCase{"OutputTooLong", descriptor({0x95, 0x08, 0x81, 0x02, 0x95, 0x80, 0x91, 0x02}),
                    DescriptorProblem::output_too_long},
        VerdictCase{"ThirtyTwoBitReportSize", descriptor({0x77, 0xFF, 0xFF, 0xFF, 0xFF, 0x95, 0x08, 0x81, 0x02, 0x91, 0x02}),
                    DescriptorProblem::input_too_long}),
    test_support::case_name);

}  // namespace
