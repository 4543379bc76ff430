/*
 * Checks the text format for recorded HID reports from the single line up to the simulated board.
 * Line and hex parsing are tested on their own, then the parser that takes a trace character by
 * character and reports an event where a line ends or is refused. On top of that, the player feeds
 * complete reports to a board, whose panel text shows what arrived. Traces may come in pieces of
 * any size, so a final finish() call is needed for a last line without a newline.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "board_report.h"
#include "case_names.h"
#include "hex_bytes.h"
#include "report_stream.h"
#include "trace_player.h"

namespace {

using Kind = sim::ReportLine::Kind;
using Bytes = std::vector<std::uint8_t>;

struct LineCase {
    const char* name;
    const char* line;
    Kind kind;
    Bytes bytes;
};

// A malformed line yields no bytes, even when valid ones came first. One carriage return is
// accepted at the very end, as left by CR LF files; anywhere else, even in a comment, it spoils
// the line.
const LineCase line_cases[] = {
    {"ReportOfThreeBytes", "00 13 30", Kind::report, {0x00, 0x13, 0x30}},
    {"ReportOfNineBytes", "00 01 ff 00 00 00 00 00 00", Kind::report, {0x00, 0x01, 0xFF, 0, 0, 0, 0, 0, 0}},
    {"OneDigitBytesAndSpacesAround", "  0 1 A  ", Kind::report, {0x00, 0x01, 0x0A}},
    {"TabsAndACarriageReturnEnding", "00\t13\tC0\r", Kind::report, {0x00, 0x13, 0xC0}},
    {"CommentAfterTheReport", "00 13 30 # t=12.345", Kind::report, {0x00, 0x13, 0x30}},
    {"CommentRightAfterAByte", "00 13#t=1", Kind::report, {0x00, 0x13}},
    {"Empty", "", Kind::empty, {}},
    {"BlankEndingInCarriageReturn", "   \r", Kind::empty, {}},
    {"CommentOnly", "# a comment 00 13", Kind::empty, {}},
    {"HexPrefix", "0x13", Kind::malformed, {}},
    {"ThreeDigits", "00 130", Kind::malformed, {}},
    {"NotAHexDigit", "00 1g", Kind::malformed, {}},
    {"Comma", "00,13", Kind::malformed, {}},
    {"MinusSign", "-1", Kind::malformed, {}},
    {"CarriageReturnInside", "00 02 09\r00 13 41", Kind::malformed, {}},
    {"TwoCarriageReturns", "00 13\r\r", Kind::malformed, {}},
    {"CarriageReturnInAComment", "# a CR\r inside a comment", Kind::malformed, {}},
};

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

INSTANTIATE_TEST_SUITE_P(TraceFormat, ReportLineParse, ::testing::ValuesIn(line_cases), test_support::case_name);

TEST(HexBytes, OneOrTwoDigitsApartBySpacesAndNothingElse) {
    // Empty text is valid and gives an empty list, which differs from the nullopt for text that
    // does not parse.
    const std::pair<const char*, std::optional<Bytes>> cases[] = {
        {"CA DD 41", Bytes{0xCA, 0xDD, 0x41}},
        {" ca\tdd 4 ", Bytes{0xCA, 0xDD, 0x04}},
        {"", Bytes{}},
        {"CADD41", std::nullopt},
        {"CA DD 4G", std::nullopt},
        {"CA # DD", std::nullopt},  // comments belong to traces, not to hex bytes
        {"\xEF\xBC\xA1", std::nullopt},
    };
    for (const auto& [text, bytes] : cases) {
        EXPECT_EQ(sim::parse_hex_bytes(text), bytes) << '"' << text << '"';
    }
}

// Every event of a trace with the line it ended, the report lines with their bytes.
struct Event {
    sim::ReportParser::Event kind;
    std::uint64_t line;
    Bytes report;
    bool operator==(const Event&) const = default;
};

void PrintTo(const Event& e, std::ostream* os) {
    *os << "event " << static_cast<int>(e.kind) << " line " << e.line << " bytes " << e.report.size();
}

// Feeds the trace one character at a time and keeps what the parser announces; blank and comment
// lines yield Event::none and leave no entry, though they still count as lines.
std::vector<Event> events_of(const std::string& trace) {
    sim::ReportParser parser;
    std::vector<Event> events;
    const auto note = [&](sim::ReportParser::Event event) {
        if (event != sim::ReportParser::Event::none) {
            // Line number and bytes are copied at once, because the parser reuses them for the
            // next line.
            events.push_back({event, parser.line(), {parser.report().begin(), parser.report().end()}});
        }
    };
    for (const char c : trace) {
        note(parser.take(c));
    }
    // Ends a last line that has no newline; after a complete line it adds no event.
    note(parser.finish());
    return events;
}

TEST(ReportParser, NamesEachLineAndGoesOnAfterAMalformedOne) {
    using E = sim::ReportParser::Event;
    struct Case {
        const char* name;
        std::string trace;
        std::vector<Event> events;
    };
    // A carriage return counts only together with the newline after it. A trace ending in a bare
    // one is malformed here, although parse_report_line accepts it at the end of a single line.
    const Case cases[] = {
        {"reports between comments and blank lines",
         "# trace\n00 02 08\n\n00 13 38 # t=0.5\r\n",
         {{E::report, 2, {0x00, 0x02, 0x08}}, {E::report, 4, {0x00, 0x13, 0x38}}}},
        {"a last line without its newline", "00 02 08\n00 13 0c", {{E::report, 1, {0, 2, 8}}, {E::report, 2, {0, 0x13, 0x0C}}}},
        {"malformed lines among reports",
         "00 02 08\n\n# note\n00 13 zz\n00 13 0c\nbad",
         {{E::report, 1, {0, 2, 8}}, {E::malformed, 4, {}}, {E::report, 5, {0, 0x13, 0x0C}}, {E::malformed, 6, {}}}},
        {"a lone CR, then CR LF line ends", "00 02\r09\n00 13 0c\r\n00 13 0d",
         {{E::malformed, 1, {}}, {E::report, 2, {0, 0x13, 0x0C}}, {E::report, 3, {0, 0x13, 0x0D}}}},
        {"a CR ending the trace", "00 02 08\r", {{E::malformed, 1, {}}}},
        {"nothing but a newline", "\n", {}},
        {"nothing", "", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(events_of(c.trace), c.events) << c.name;
    }
}

TEST(ReportParser, TakesReportsAndCommentsUpToTheirLimits) {
    std::string longest;
    for (std::size_t i = 0; i < sim::longest_report; ++i) {
        longest += "5a ";
    }
    // The leading # counts towards the limit, hence the minus one.
    const std::string longest_comment = "#" + std::string(sim::longest_comment - 1, 'x');
    const std::vector<Event> accepted = events_of(longest + "\n" + longest + "5a\n" + longest_comment + "\n" +
                                                  longest_comment + "x\n00 01\n");
    using E = sim::ReportParser::Event;
    ASSERT_EQ(accepted.size(), 4u);
    EXPECT_EQ(accepted[0].kind, E::report);
    EXPECT_EQ(accepted[0].report, Bytes(sim::longest_report, 0x5A));
    EXPECT_EQ(accepted[1], (Event{E::malformed, 2, {}})) << "one byte longer than a HID report";
    EXPECT_EQ(accepted[2], (Event{E::malformed, 4, {}})) << "a comment one byte longer than its limit";
    EXPECT_EQ(accepted[3], (Event{E::report, 5, {0x00, 0x01}}));
}

// A line is refused at its first character that cannot belong to it, with what is wrong,
// so that a trace without newlines is never read to its end.
TEST(ReportParser, RefusesALineAtItsFirstImpossibleCharacter) {
    using F = sim::ReportParser::Fault;
    struct Case {
        const char* name;
        std::string trace;
        std::size_t taken;  // characters taken up to the refusal
        F fault;
    };
    std::string too_long;
    // The <= makes this one byte more than a report may hold.
    for (std::size_t i = 0; i <= sim::longest_report; ++i) {
        too_long += "00 ";
    }
    // The count includes the refused character. In "00 134" that is the sixth, the third digit; a
    // carriage return is refused only one character later, once that turns out not to be a
    // newline, so "00 02\r09" gives 7. The zero byte case passes a length, since the literal alone
    // would end at the zero.
    const Case cases[] = {
        {"a zero byte", std::string("00 13\0 41 41 41", 16), 6, F::not_hex},
        {"a letter past f", "00 13 4g 00 00 00", 8, F::not_hex},
        {"a third digit", "00 134 00 00", 6, F::not_hex},
        {"a CR before a digit", "00 02\r09 00 00", 7, F::carriage_return},
        {"a CR in a comment", "00 02 # t\r=1 00", 11, F::carriage_return},
        {"a report one byte too long", too_long + "00 00", too_long.size(), F::report_too_long},
        {"a comment one byte too long", "#" + std::string(sim::longest_comment + 5, 'c'), sim::longest_comment + 1,
         F::comment_too_long},
    };
    for (const Case& c : cases) {
        sim::ReportParser parser;
        std::size_t taken = 0;
        while (taken < c.trace.size() && parser.take(c.trace[taken]) == sim::ReportParser::Event::none) {
            ++taken;
        }
        // The loop stops before counting the refused character, so one is added.
        EXPECT_EQ(taken + 1, c.taken) << c.name;
        EXPECT_EQ(parser.fault(), c.fault) << c.name;
        EXPECT_EQ(parser.line(), 1u) << c.name;
    }
}

// Port 1 image 08 (instruction, marker) for 8-bit two lines and display on, then image 09
// (data, marker) for the letters; code 3 carries each byte to the panel.
const std::string panel_on = "00 02 08\n00 13 38\n00 13 0C\n";
const std::string hi_trace = panel_on + "00 02 09\n00 13 48\n00 13 69\n";

TEST(TracePlayer, PlaysTheTraceHoweverItArrivesAndDropsTheReplies) {
    const std::string trace = "00 04 # a read, whose reply nobody takes\n" + hi_trace;
    // Single characters, pieces that cut through lines and bytes, and the whole trace at once must
    // all give the same result.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{5}, trace.size()}) {
        sim::UsbIoBoard board;
        sim::TracePlayer player(board);
        for (std::size_t at = 0; at < trace.size(); at += piece) {
            ASSERT_TRUE(player.take(std::string_view(trace).substr(at, piece)));
        }
        ASSERT_TRUE(player.finish());
        // One read, three lines to set up the panel and three for the letters.
        EXPECT_EQ(player.lines(), 7u);
        EXPECT_EQ(board.panel().line_text(0), "Hi              ") << "pieces of " << piece;
        EXPECT_FALSE(board.next_input_report());
    }
}

TEST(TracePlayer, StopsAtTheFirstMalformedLine) {
    sim::UsbIoBoard board;
    sim::TracePlayer player(board);
    // The bad line is the sixth: three from panel_on, then the marker and the letter H. The valid
    // line after it must not be played.
    EXPECT_FALSE(player.take(panel_on + "00 02 09\n00 13 48\n00 13 6g\n00 13 69\n"));
    EXPECT_EQ(player.malformed_line(), 6u);
    // The player stays stopped: later valid text is refused and the recorded line number does not
    // move.
    EXPECT_FALSE(player.take("00 13 21\n"));
    EXPECT_FALSE(player.finish());
    EXPECT_EQ(player.malformed_line(), 6u);
    EXPECT_EQ(board.panel().line_text(0), "H               ") << "nothing from the malformed line on";
}

TEST(TracePlayer, ALastLineWithoutNewlineIsPlayed) {
    sim::UsbIoBoard board;
    sim::TracePlayer player(board);
    ASSERT_TRUE(player.take(hi_trace + "00 13 21"));
    // The exclamation mark is still held back, as more digits or a comment could follow until
    // finish() ends the line.
    EXPECT_EQ(board.panel().line_text(0), "Hi              ");
    ASSERT_TRUE(player.finish());
    EXPECT_EQ(board.panel().line_text(0), "Hi!             ");
}

TEST(PlayReport, WritesTheReportAndDropsItsReply) {
    sim::UsbIoBoard board;
    sim::play_report(board, test_support::board_report(0x01, 0xA5));
    sim::play_report(board, test_support::board_report(0x03, 0x00));
    EXPECT_EQ(board.port(0), 0xA5);
    EXPECT_FALSE(board.next_input_report());
}

}  // namespace
