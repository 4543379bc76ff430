// Any bytes as text for the panel: a conversion gives only codes the character ROM draws,
// each with dots of its own (no two glyphs of the ROM alike but '-' and 'ｰ', which the chip
// really draws the same), every character it accepts reads back from the ROM as itself (or
// as the stand-in the README names for it), no control character is ever accepted, the
// ROM's reading of the codes converts back to the same codes, and a refusal names a
// position, a byte or a character that is really there, in a message safe for a terminal:
// no control, format control or line separator by Unicode's own tables (ICU), only by number.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include <unicode/uchar.h>

#include "character_rom.h"
#include "panel_text.h"

using namespace morvel;

namespace {

[[noreturn]] void violated(const char* what) {
    std::fprintf(stderr, "text conversion fault: %s\n", what);
    std::abort();
}

struct Character {
    char32_t value;
    std::size_t length;
};

std::string encode(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out = {static_cast<char>(c)};
    } else if (c < 0x800) {
        out = {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
    } else if (c < 0x10000) {
        out = {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
               static_cast<char>(0x80 | (c & 0x3F))};
    } else {
        out = {static_cast<char>(0xF0 | c >> 18), static_cast<char>(0x80 | (c >> 12 & 0x3F)),
               static_cast<char>(0x80 | (c >> 6 & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    }
    return out;
}

// The first character of text if it is strict UTF-8: a scalar value whose shortest encoding
// is exactly these bytes. Found by encoding back, apart from how the tool decodes.
std::optional<Character> first_character(std::string_view text) {
    for (std::size_t length = 1; length <= 4 && length <= text.size(); ++length) {
        const auto lead = static_cast<unsigned char>(text[0]);
        char32_t value = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t i = 1; i < length; ++i) {
            value = value << 6 | (static_cast<unsigned char>(text[i]) & 0x3F);
        }
        if (value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF) && encode(value) == text.substr(0, length)) {
            return Character{value, length};
        }
    }
    return std::nullopt;
}

// The characters the panel shows as another: ASCII's backslash and tilde, whose codes hold
// ¥ and → in this ROM, the degree sign on the ring of the semi-voiced mark, the micro
// and ohm signs on the Greek letters, and the middle dot on the katakana one.
struct StandIn {
    char32_t typed;
    std::string_view shown;
};
constexpr StandIn stand_ins[] = {
    {U'\\', "\u00A5"}, {U'~', "\u2192"}, {U'\u00B0', "\uFF9F"}, {U'\u00B5', "\u03BC"}, {U'\u2126', "\u03A9"},
    {U'\u00B7', "\uFF65"},
};

// What a person reads on the panel for the typed character.
std::string expected_reading(char32_t typed) {
    for (const StandIn& stand_in : stand_ins) {
        if (stand_in.typed == typed) {
            return std::string(stand_in.shown);
        }
    }
    return encode(typed);
}

bool is_control(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool drawn_by_rom(std::uint8_t code) {
    if (code < 0x20) {
        return false;  // the user characters of CGRAM, not the ROM's
    }
    if (code == 0x20) {
        return true;
    }
    for (const std::uint8_t row : sim::rom_glyph(code)) {
        if (row != 0) {
            return true;
        }
    }
    return false;
}

// The one pair of ROM codes with the same dots: the hyphen and the halfwidth prolonged
// sound mark.
constexpr std::uint8_t hyphen = 0x2D;
constexpr std::uint8_t prolonged_sound_mark = 0xB0;

// For each code, whether another code the ROM draws has its very dots.
std::array<bool, 256> glyphs_shared() {
    std::array<bool, 256> shared{};
    for (int code = 0x20; code < 256; ++code) {
        for (int other = 0x20; other < 256; ++other) {
            const bool the_pair = (code == hyphen && other == prolonged_sound_mark) ||
                                  (code == prolonged_sound_mark && other == hyphen);
            if (other != code && !the_pair && drawn_by_rom(static_cast<std::uint8_t>(code)) &&
                drawn_by_rom(static_cast<std::uint8_t>(other)) &&
                sim::rom_glyph(static_cast<std::uint8_t>(code)) == sim::rom_glyph(static_cast<std::uint8_t>(other))) {
                shared[static_cast<std::size_t>(code)] = true;
            }
        }
    }
    return shared;
}

// What may not go to a terminal as itself: C0 and C1 controls, Unicode's format controls
// (the bidirectional ones among them) and the line and paragraph separators.
bool acts_on_terminal(char32_t c) {
    const auto category = u_charType(static_cast<UChar32>(c));
    return category == U_CONTROL_CHAR || category == U_FORMAT_CHAR || category == U_LINE_SEPARATOR ||
           category == U_PARAGRAPH_SEPARATOR || u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_BIDI_CONTROL);
}

void check_converted(std::string_view input, const panel_text::Conversion& conversion) {
    static const std::array<bool, 256> shared = glyphs_shared();
    std::size_t characters = 0;
    std::string read_back;
    for (const char code : conversion.codes) {
        if (!drawn_by_rom(static_cast<std::uint8_t>(code))) {
            violated("a code the character ROM does not draw");
        }
        if (shared[static_cast<unsigned char>(code)]) {
            violated("a code the character ROM draws with another code's dots");
        }
        read_back += sim::code_to_utf8(static_cast<std::uint8_t>(code));
    }
    for (std::string_view rest = input; !rest.empty(); ++characters) {
        const auto character = first_character(rest);
        if (!character) {
            violated("text that is not UTF-8 accepted");
        }
        if (is_control(character->value)) {
            violated("a control character accepted");
        }
        if (characters < conversion.codes.size() &&
            sim::code_to_utf8(static_cast<std::uint8_t>(conversion.codes[characters])) != expected_reading(character->value)) {
            violated("a character that the ROM shows as another");
        }
        rest.remove_prefix(character->length);
    }
    if (conversion.codes.size() != characters) {
        violated("not one code a character");
    }
    const panel_text::Conversion again = panel_text::to_panel_codes(read_back);
    if (!again.ok() || again.codes != conversion.codes) {
        violated("the panel's reading of the codes does not convert back to them");
    }
}

void check_printable(std::string_view message, const char* fault) {
    for (std::string_view rest = message; !rest.empty();) {
        const auto character = first_character(rest);
        if (!character || acts_on_terminal(character->value)) {
            violated(fault);
        }
        rest.remove_prefix(character->length);
    }
}

void check_refused(std::string_view input, const panel_text::Conversion& conversion) {
    if (!conversion.codes.empty() || conversion.position == 0) {
        violated("a refusal with codes or without a position");
    }
    // The characters before the position convert; the one at it is the one named.
    std::string_view rest = input;
    for (std::size_t position = 1; position < conversion.position; ++position) {
        const auto character = first_character(rest);
        if (!character) {
            violated("a refusal after a character that is not UTF-8");
        }
        rest.remove_prefix(character->length);
    }
    if (rest.empty()) {
        violated("a refusal past the end of the text");
    }
    const auto at = first_character(rest);
    if (conversion.problem == panel_text::Problem::not_utf8) {
        if (at || conversion.byte != static_cast<std::uint8_t>(rest[0])) {
            violated("a byte called not UTF-8 that is, or is not the byte there");
        }
    } else {
        std::string named = at ? encode(at->value) : "";
        if (!at || at->value != conversion.character || panel_text::to_panel_codes(named).ok()) {
            violated("a character called not on the panel that is not the one there, or is on it");
        }
    }
    const std::string_view before = input.substr(0, input.size() - rest.size());
    std::string converted(before);
    const panel_text::Conversion before_conversion = panel_text::to_panel_codes(converted);
    if (!before_conversion.ok()) {
        violated("the text before a refusal does not convert");
    }
    check_converted(before, before_conversion);
    const panel_text::Description description = panel_text::describe_problem(conversion);
    const std::string_view message = description.view();
    const std::string_view ending =
        conversion.problem == panel_text::Problem::not_utf8 ? " is not UTF-8" : " is not on the panel";
    if (!message.ends_with(ending)) {
        violated("a message for a refusal cut short, or none");
    }
    check_printable(message, "a message that is not printable UTF-8");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string text(input);  // converted in place; input stays as given
    const panel_text::Conversion conversion = panel_text::to_panel_codes(text);
    if (conversion.ok()) {
        check_converted(input, conversion);
    } else {
        check_refused(input, conversion);
    }
    check_printable(panel_text::echoed(input).view(), "typed text repeated with what is not printable UTF-8");
    return 0;
}
