#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "case_names.h"
#include "character_rom.h"
#include "panel_text.h"

using namespace morvel;

namespace {

using panel_text::Problem;

struct ConversionCase {
    const char* name;
    std::string typed;
    std::string codes;  // when it converts
    Problem problem = Problem::none;
    std::size_t position = 0;
    char32_t character = 0;
    std::uint8_t byte = 0;
    friend std::ostream& operator<<(std::ostream& out, const ConversionCase& c) { return out << c.name; }
};

class Conversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(Conversion, GivesPanelCodesOrTheFirstProblem) {
    const ConversionCase& c = GetParam();
    std::string text = c.typed;
    const panel_text::Conversion result = panel_text::to_panel_codes(text);
    EXPECT_EQ(result.problem, c.problem);
    EXPECT_EQ(result.codes, c.codes);
    if (result.ok()) {
        EXPECT_EQ(result.codes.data(), text.data()) << "the codes are not in the text's own storage";
    }
    EXPECT_EQ(result.position, c.position);
    EXPECT_EQ(result.character, c.character);
    EXPECT_EQ(result.byte, c.byte);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Conversion,
    ::testing::Values(
        ConversionCase{"Empty", "", ""},
        ConversionCase{"Ascii", "Load 0.42, up 3d!", "Load 0.42, up 3d!"},
        ConversionCase{"BackslashAndTildeKeepTheirBytes", "\\~", "\x5C\x7E"},
        ConversionCase{"HalfwidthKatakana", "ﾊﾝﾖｳ", "\xCA\xDD\xD6\xB3"},
        ConversionCase{"HalfwidthEnds", "｡ﾟ", "\xA1\xDF"},
        ConversionCase{"Degrees", "-5°C", "-5\xDF" "C"},
        ConversionCase{"YenAndArrows", "¥→←", "\x5C\x7E\x7F"},
        ConversionCase{"GreekAndMaths", "αμπΣΩ∞√÷", "\xE0\xE4\xF7\xF6\xF4\xF3\xE8\xFD"},
        ConversionCase{"MicroAndOhmSigns", "\u00B5\u2126", "\xE4\xF4"},
        ConversionCase{"Money", "100円 ¢£", "100\xFC \xEC\xED"},
        ConversionCase{"FullBlock", "█", "\xFF"},
        ConversionCase{"FullwidthLetter", "Ａ", "", Problem::not_on_panel, 1, U'\uFF21'},
        ConversionCase{"KanjiCountedByCharacters", "ab表示", "", Problem::not_on_panel, 3, U'\u8868'},
        ConversionCase{"AfterKatakana", "ｱé", "", Problem::not_on_panel, 2, U'\u00E9'},
        ConversionCase{"Tab", "a\tb", "", Problem::not_on_panel, 2, U'\t'},
        ConversionCase{"ZeroByte", std::string("a\0b", 3), "", Problem::not_on_panel, 2, U'\0'},
        ConversionCase{"Delete", "\x7F", "", Problem::not_on_panel, 1, U'\x7F'},
        ConversionCase{"Emoji", "ok\U0001F600", "", Problem::not_on_panel, 3, U'\U0001F600'},
        ConversionCase{"StrayContinuation", "\x80", "", Problem::not_utf8, 1, 0, 0x80},
        ConversionCase{"CutShort", "ab\xC3", "", Problem::not_utf8, 3, 0, 0xC3},
        ConversionCase{"Overlong", "\xC0\xAF", "", Problem::not_utf8, 1, 0, 0xC0},
        ConversionCase{"OverlongThreeBytes", "\xE0\x80\xAF", "", Problem::not_utf8, 1, 0, 0xE0},
        ConversionCase{"Surrogate", "\xED\xA0\x80", "", Problem::not_utf8, 1, 0, 0xED},
        ConversionCase{"BeyondUnicode", "\xF4\x90\x80\x80", "", Problem::not_utf8, 1, 0, 0xF4},
        ConversionCase{"BadSecondByte", "x\xE3(\xB1", "", Problem::not_utf8, 2, 0, 0xE3},
        ConversionCase{"Latin1Byte", "caf\xE9", "", Problem::not_utf8, 4, 0, 0xE9}),
    test_support::case_name);

// Whatever converts, the panel shows as typed: checked against the emulated ROM's own readings.
TEST(PanelText, EveryCodeTheRomShowsConvertsBackToItsReading) {
    int converted = 0;
    for (int code = 0x20; code <= 0xFF; ++code) {
        const std::string reading(sim::code_to_utf8(static_cast<std::uint8_t>(code)));
        if (reading == " " && code != 0x20) {
            continue;  // no glyph there
        }
        std::string text = reading;
        const panel_text::Conversion result = panel_text::to_panel_codes(text);
        if (!result.ok()) {
            continue;  // readings of several characters, like x with a bar
        }
        ++converted;
        ASSERT_EQ(result.codes.size(), 1u) << reading;
        EXPECT_EQ(sim::code_to_utf8(static_cast<std::uint8_t>(result.codes[0])), reading) << "code " << code;
    }
    // 0x20-0x7F, the 63 katakana, and 0xE0-0xFF but for the blank 0xFE and the two-character
    // readings at 0xE9, 0xEB and 0xF8.
    EXPECT_EQ(converted, 96 + 63 + 28);
}

std::string utf8_of(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    } else {
        out += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                static_cast<char>(0x80 | (c & 0x3F))};
    }
    return out;
}

// A Latin-1 byte takes the code its character converts to, or the stand-in where the panel
// lacks it; bytes below 0x80 stay as they are, custom codes included.
TEST(PanelText, Latin1BytesTakeTheCodesOfTheirCharacters) {
    int on_panel = 0;
    for (int byte = 0; byte <= 0xFF; ++byte) {
        const std::uint8_t code = panel_text::latin1_code(static_cast<std::uint8_t>(byte));
        if (byte < 0x80) {
            EXPECT_EQ(code, byte);
            continue;
        }
        std::string text = utf8_of(static_cast<char32_t>(byte));
        const panel_text::Conversion result = panel_text::to_panel_codes(text);
        const std::uint8_t want = result.ok() ? static_cast<std::uint8_t>(result.codes[0]) : '?';
        EXPECT_EQ(code, want) << "byte " << byte;
        on_panel += result.ok();
    }
    // ¢ £ ¥ · ° µ ä ñ ö ÷ ü
    EXPECT_EQ(on_panel, 11);
    EXPECT_EQ(panel_text::latin1_code(0xB7), 0xA5);
}

// What a frame reads back as: the map's own character for each code it gives, which
// converts to that code again; the custom codes as their slots.
TEST(PanelText, ShownCharacterConvertsBackToItsCode) {
    int shown = 0;
    for (int code = 0x10; code <= 0xFF; ++code) {
        const char32_t character = panel_text::shown_character(static_cast<std::uint8_t>(code));
        if (character == U'\uFFFD') {
            continue;
        }
        ++shown;
        std::string text = utf8_of(character);
        const panel_text::Conversion result = panel_text::to_panel_codes(text);
        ASSERT_TRUE(result.ok()) << "code " << code;
        ASSERT_EQ(result.codes.size(), 1u) << "code " << code;
        EXPECT_EQ(static_cast<std::uint8_t>(result.codes[0]), code);
    }
    // 0x20-0x7F, the 63 katakana, and the 23 codes of the ROM's other symbols.
    EXPECT_EQ(shown, 96 + 63 + 23);
    EXPECT_EQ(panel_text::shown_character(0x5C), U'\u00A5');
    EXPECT_EQ(panel_text::shown_character(0x7E), U'\u2192');
    EXPECT_EQ(panel_text::shown_character(0xDF), U'\u00B0');
    EXPECT_EQ(panel_text::shown_character(0xA1), U'\uFF61');
    EXPECT_EQ(panel_text::shown_character(0x80), U'\uFFFD');
    for (int code = 0; code < 16; ++code) {
        EXPECT_EQ(panel_text::shown_character(static_cast<std::uint8_t>(code)), static_cast<char32_t>(code % 8));
    }
}

// Characters the ROM shows with a glyph of another reading.
TEST(PanelText, LookalikesShowTheGlyphAPersonMeant) {
    const std::pair<const char*, const char*> lookalikes[] = {
        {"\\", "¥"}, {"~", "→"}, {"°", "ﾟ"}, {"\u00B5", "\u03BC"}, {"\u2126", "\u03A9"}};
    for (const auto& [typed, shown] : lookalikes) {
        std::string text = typed;
        const panel_text::Conversion result = panel_text::to_panel_codes(text);
        ASSERT_TRUE(result.ok()) << typed;
        ASSERT_EQ(result.codes.size(), 1u);
        EXPECT_EQ(sim::code_to_utf8(static_cast<std::uint8_t>(result.codes[0])), shown) << typed;
    }
}

TEST(PanelText, ProblemsAreDescribedWithTheCharacterAndWhere) {
    const std::pair<std::string, std::string> cases[] = {
        {"naïve", "\"\u00EF\" (U+00EF) at character 3 is not on the panel"},
        {"a\tb", "U+0009 at character 2 is not on the panel"},
        {"ok\U0001F600", "\"\U0001F600\" (U+1F600) at character 3 is not on the panel"},
        {"caf\xE9", "byte 0xE9 at character 4 is not UTF-8"},
        // Format controls that would join or hide what follows go out by number only.
        {"1\u0600", "U+0600 at character 2 is not on the panel"},
        {"\U0001D173x", "U+1D173 at character 1 is not on the panel"},
    };
    for (const auto& [typed, description] : cases) {
        std::string text = typed;
        EXPECT_EQ(panel_text::describe_problem(panel_text::to_panel_codes(text)).view(), description);
    }
    // The longest there can be, whole: a four-byte character at the last position there is.
    const std::size_t last = std::numeric_limits<std::size_t>::max();
    const panel_text::Conversion longest{.problem = Problem::not_on_panel, .position = last, .character = U'\U0010FFFF'};
    EXPECT_EQ(panel_text::describe_problem(longest).view(),
              "\"\U0010FFFF\" (U+10FFFF) at character " + std::to_string(last) + " is not on the panel");
}

// Lenient: every problem becomes the stand-in and is told in order, with the same words as
// the strict conversion's but for the position; a stray byte takes one code.
TEST(PanelText, LenientConversionStandsInForEachProblem) {
    struct Told final : panel_text::ProblemSink {
        std::vector<std::string> said;
        void problem(const panel_text::Conversion& conversion) override {
            said.emplace_back(panel_text::describe_character_problem(conversion).view());
        }
    };
    const struct {
        std::string typed;
        std::string codes;
        std::vector<std::string> said;
    } cases[] = {
        {"caf\u00E9 \uFF71", "caf? \xB1", {"\"\u00E9\" (U+00E9) is not on the panel"}},
        {"a\tb\xFF\xE3\x81", "a?b???",
         {"U+0009 is not on the panel", "byte 0xFF is not UTF-8", "byte 0xE3 is not UTF-8", "byte 0x81 is not UTF-8"}},
        {"", "", {}},
    };
    for (const auto& c : cases) {
        std::string text = c.typed;
        Told told;
        EXPECT_EQ(panel_text::to_panel_codes_or(text, '?', told), c.codes) << c.typed;
        EXPECT_EQ(told.said, c.said) << c.typed;
    }
}

// A cut at `most` bytes moves back to the first byte of a character it would split.
TEST(PanelText, WholeCharactersEndAtACharactersBoundary) {
    const struct {
        std::string text;
        std::size_t most;
        std::size_t kept;
    } cases[] = {
        {"abc", 5, 3},                     // shorter: all of it
        {"abcdef", 3, 3},                  // ASCII: where asked
        {"a\uFF71b", 2, 1},                // after one of three bytes
        {"a\uFF71b", 3, 1},                // after two of three
        {"a\uFF71b", 4, 4},                // at its end
        {"\U0001F600x", 3, 0},             // inside four bytes
        {"\u00B0\u00B0", 3, 2},            // inside two bytes
        {"ab\x81\x82\x83\x84", 4, 4},     // continuation bytes with no lead: not a character to keep whole
        {"a\xE3\x81\x41", 2, 2},           // a lead whose bytes are not UTF-8 anyway: where asked
    };
    for (const auto& c : cases) {
        EXPECT_EQ(panel_text::whole_characters(c.text, c.most), c.kept) << c.text << " at " << c.most;
    }
}

}  // namespace
