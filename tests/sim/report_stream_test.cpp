/*
 * Checks how one line of a trace becomes a report and how a whole text becomes a list of them. The
 * table fixes the rules for a single line through parse_report_line; the two stream tests fix
 * order, skipping and error position in read_report_stream.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>

#include "report_stream.h"

namespace {

using Kind = sim::ReportLine::Kind;

struct LineCase {
    const char* line;
    Kind kind;
    sim::ReportBytes bytes;
};

// A malformed line must hand back no bytes at all: "00 130" gives none, not even the good 00
// before the bad number.
const LineCase line_cases[] = {
    {"00 13 30", Kind::report, {0x00, 0x13, 0x30}},
    {"00 01 ff 00 00 00 00 00 00", Kind::report, {0x00, 0x01, 0xFF, 0, 0, 0, 0, 0, 0}},
    {"  0 1 A  ", Kind::report, {0x00, 0x01, 0x0A}},
    {"00\t13\tC0\r", Kind::report, {0x00, 0x13, 0xC0}},
    {"00 13 30 # t=12.345", Kind::report, {0x00, 0x13, 0x30}},
    {"00 13#t=1", Kind::report, {0x00, 0x13}},
    {"", Kind::empty, {}},
    {"   \r", Kind::empty, {}},
    {"# a comment 00 13", Kind::empty, {}},
    {"0x13", Kind::malformed, {}},
    {"00 130", Kind::malformed, {}},
    {"00 1g", Kind::malformed, {}},
    {"00,13", Kind::malformed, {}},
    {"-1", Kind::malformed, {}},
};

// GoogleTest finds this by argument-dependent lookup, so a failing case appears as its quoted
// line.
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << '"' << c.line << '"';
}

class ReportLineParse : public ::testing::TestWithParam<LineCase> {};

TEST_P(ReportLineParse, KindAndBytes) {
    const LineCase& c = GetParam();
    const sim::ReportLine parsed = sim::parse_report_line(c.line);
    EXPECT_EQ(parsed.kind, c.kind);
    EXPECT_EQ(parsed.bytes, c.bytes);
}

INSTANTIATE_TEST_SUITE_P(TraceFormat, ReportLineParse, ::testing::ValuesIn(line_cases));

TEST(ReportStream, KeepsReportsInOrderAndSkipsTheRest) {
    // The last line has no newline and must still count.
    std::istringstream in{"# trace\n00 02 08\n\n00 13 38 # t=0.5\n00 13 0c"};
    const sim::ReportStream stream = sim::read_report_stream(in);
    ASSERT_TRUE(stream.ok());
    EXPECT_EQ(stream.reports,
              (std::vector<sim::ReportBytes>{{0x00, 0x02, 0x08}, {0x00, 0x13, 0x38}, {0x00, 0x13, 0x0C}}));
}

TEST(ReportStream, NamesTheFirstMalformedLine) {
    std::istringstream in{"00 02 08\n\n# note\n00 13 zz\n00 13 0c\nbad\n"};
    const sim::ReportStream stream = sim::read_report_stream(in);
    EXPECT_FALSE(stream.ok());
    EXPECT_EQ(stream.malformed_line, 4);
}

}  // namespace
