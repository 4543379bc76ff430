#include "panel_text.h"

#include <array>
#include <optional>
#include <string_view>

namespace morvel::panel_text {
namespace {

struct Symbol {
    char32_t character;
    std::uint8_t code;
};

// The ROM's symbols outside ASCII and the katakana, where a character stands for the glyph.
constexpr Symbol rom_symbols[] = {
    {U'\u00A5', 0x5C},  // ¥, where ASCII has the backslash
    {U'\u2192', 0x7E},  // →, where ASCII has the tilde
    {U'\u2190', 0x7F},  // ←
    {U'\u00B0', 0xDF},  // °, the semi-voiced mark's ring
    {U'\u03B1', 0xE0},  // α
    {U'\u00E4', 0xE1},  // ä
    {U'\u03B2', 0xE2},  // β
    {U'\u03B5', 0xE3},  // ε
    {U'\u03BC', 0xE4},  // μ
    {U'\u00B5', 0xE4},  // µ, the micro sign
    {U'\u03C3', 0xE5},  // σ
    {U'\u03C1', 0xE6},  // ρ
    {U'\u221A', 0xE8},  // √
    {U'\u00A2', 0xEC},  // ¢
    {U'\u00A3', 0xED},  // £
    {U'\u00F1', 0xEE},  // ñ
    {U'\u00F6', 0xEF},  // ö
    {U'\u03B8', 0xF2},  // θ
    {U'\u221E', 0xF3},  // ∞
    {U'\u03A9', 0xF4},  // Ω
    {U'\u2126', 0xF4},  // Ω, the ohm sign
    {U'\u00FC', 0xF5},  // ü
    {U'\u03A3', 0xF6},  // Σ
    {U'\u03C0', 0xF7},  // π
    {U'\u5343', 0xFA},  // 千
    {U'\u4E07', 0xFB},  // 万
    {U'\u5186', 0xFC},  // 円
    {U'\u00F7', 0xFD},  // ÷
    {U'\u2588', 0xFF},  // █
};

// Characters that look like a ROM glyph which stands for another: they convert to it, but
// the glyph still reads as its own.
constexpr Symbol rom_look_alikes[] = {
    {U'\u00B7', 0xA5},  // ·, the katakana middle dot
};

constexpr char32_t halfwidth_first = U'\uFF61';  // ｡, code 0xA1
constexpr char32_t halfwidth_last = U'\uFF9F';   // ﾟ, code 0xDF
constexpr std::uint8_t halfwidth_first_code = 0xA1;

// ASCII's printable characters keep their bytes, as in code page 932; the ROM shows
// 0x5C as ¥ and 0x7E as →, as the window's text shows them on the panel.
std::optional<std::uint8_t> panel_code(char32_t character) {
    if (character >= U' ' && character <= U'~') {
        return static_cast<std::uint8_t>(character);
    }
    if (character >= halfwidth_first && character <= halfwidth_last) {
        return static_cast<std::uint8_t>(halfwidth_first_code + (character - halfwidth_first));
    }
    for (const Symbol& symbol : rom_symbols) {
        if (symbol.character == character) {
            return symbol.code;
        }
    }
    for (const Symbol& symbol : rom_look_alikes) {
        if (symbol.character == character) {
            return symbol.code;
        }
    }
    return std::nullopt;
}

struct Decoded {
    char32_t character;
    std::size_t length;  // 0: not UTF-8
};

// One character of strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
Decoded decode(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(0);
    if (lead < 0x80) {
        return {lead, 1};
    }
    std::size_t length = 0;
    char32_t character = 0;
    char32_t smallest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, character = lead & 0x1F, smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, character = lead & 0x0F, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, character = lead & 0x07, smallest = 0x10000;
    } else {
        return {0, 0};
    }
    if (text.size() < length) {
        return {0, 0};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return {0, 0};
        }
        character = (character << 6) | (byte(i) & 0x3F);
    }
    if (character < smallest || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF)) {
        return {0, 0};
    }
    return {character, length};
}

}  // namespace

std::string_view utf8_of(char32_t character, std::array<char, 4>& room) {
    if (character < 0x80) {
        room = {static_cast<char>(character)};
        return {room.data(), 1};
    }
    if (character < 0x800) {
        room = {static_cast<char>(0xC0 | (character >> 6)), static_cast<char>(0x80 | (character & 0x3F))};
        return {room.data(), 2};
    }
    if (character < 0x10000) {
        room = {static_cast<char>(0xE0 | (character >> 12)), static_cast<char>(0x80 | ((character >> 6) & 0x3F)),
                static_cast<char>(0x80 | (character & 0x3F))};
        return {room.data(), 3};
    }
    room = {static_cast<char>(0xF0 | (character >> 18)), static_cast<char>(0x80 | ((character >> 12) & 0x3F)),
            static_cast<char>(0x80 | ((character >> 6) & 0x3F)), static_cast<char>(0x80 | (character & 0x3F))};
    return {room.data(), 4};
}

// Control characters would act on the terminal rather than show, and the bidirectional and
// format controls (every character of Unicode 15's category Cf) and the line and paragraph
// separators would reorder, join, hide or break the text around them: name them by number only.
bool printable(char32_t character) {
    if (character < 0x20 || (character >= 0x7F && character <= 0x9F)) {
        return false;
    }
    constexpr struct {
        char32_t first, last;
    } invisible[] = {
        {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
        {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x2028, 0x202E},
        {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
        {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
        {0xE0020, 0xE007F},
    };
    for (const auto& range : invisible) {
        if (character >= range.first && character <= range.last) {
            return false;
        }
    }
    return true;
}

Echo echoed(std::string_view text) {
    Echo echo;
    std::size_t characters = 0;
    while (!text.empty()) {
        if (++characters > echo_characters) {
            echo.append("...");
            break;
        }
        const Decoded decoded = decode(text);
        if (decoded.length == 0) {
            echo.append("<0x", hex(static_cast<std::uint8_t>(text[0]), 2), ">");
            text.remove_prefix(1);
            continue;
        }
        if (printable(decoded.character)) {
            echo.append(std::string_view(text.data(), decoded.length));
        } else {
            echo.append("<U+", hex(decoded.character, 4), ">");
        }
        text.remove_prefix(decoded.length);
    }
    return echo;
}

namespace {

// The text into panel codes in place; at a problem, the sink is told and the stand-in put
// when there is a sink, else the conversion stops there.
Conversion convert(std::span<char> utf8, char stand_in, ProblemSink* sink) {
    std::string_view rest(utf8.data(), utf8.size());
    std::size_t position = 0;
    while (!rest.empty()) {
        const Decoded decoded = decode(rest);
        std::optional<std::uint8_t> code = decoded.length == 0 ? std::nullopt : panel_code(decoded.character);
        Conversion failed;
        if (decoded.length == 0) {
            failed = {.problem = Problem::not_utf8, .position = position + 1, .byte = static_cast<std::uint8_t>(rest[0])};
        } else if (!code) {
            failed = {.problem = Problem::not_on_panel, .position = position + 1, .character = decoded.character};
        }
        if (!failed.ok()) {
            if (sink == nullptr) {
                return failed;
            }
            sink->problem(failed);
            code = static_cast<std::uint8_t>(stand_in);
        }
        // At or before the character's first byte, which is already read.
        utf8[position++] = static_cast<char>(*code);
        rest.remove_prefix(decoded.length == 0 ? 1 : decoded.length);
    }
    return {.codes = {utf8.data(), position}};
}

bool continues_a_character(char byte) {
    return (static_cast<std::uint8_t>(byte) & 0xC0) == 0x80;
}

// "é" (U+00E9), U+0009 or byte 0xFF: what a problem is about.
void describe_subject(const Conversion& conversion, Description& description) {
    if (conversion.problem == Problem::not_utf8) {
        description.append("byte 0x", hex(conversion.byte, 2));
        return;
    }
    const BoundedText<10> number = BoundedText<10>().append("U+", hex(conversion.character, 4));
    if (printable(conversion.character)) {
        std::array<char, 4> room;
        description.append("\"", utf8_of(conversion.character, room), "\" (", number, ")");
    } else {
        description.append(number);
    }
}

Description described(const Conversion& conversion, bool with_position) {
    Description description;
    if (conversion.ok()) {
        return description;
    }
    describe_subject(conversion, description);
    if (with_position) {
        description.append(" at character ", decimal(conversion.position));
    }
    description.append(conversion.problem == Problem::not_utf8 ? " is not UTF-8" : " is not on the panel");
    return description;
}

}  // namespace

std::uint8_t latin1_code(std::uint8_t byte) {
    constexpr std::uint8_t first_beyond_ascii = 0x80;
    if (byte < first_beyond_ascii) {
        return byte;
    }
    return panel_code(byte).value_or(static_cast<std::uint8_t>(stand_in));
}

char32_t shown_character(std::uint8_t code) {
    constexpr std::uint8_t custom_codes = 16;
    constexpr std::uint8_t custom_slots = 8;
    if (code < custom_codes) {
        return code % custom_slots;
    }
    // The ROM's symbols first: they are what 0x5C and 0x7E show.
    for (const Symbol& symbol : rom_symbols) {
        if (symbol.code == code) {
            return symbol.character;
        }
    }
    const char32_t ascii = code;
    if (ascii >= U' ' && ascii <= U'~') {
        return ascii;
    }
    const int katakana = code - halfwidth_first_code;
    if (katakana >= 0 && katakana <= static_cast<int>(halfwidth_last - halfwidth_first)) {
        return halfwidth_first + static_cast<char32_t>(katakana);
    }
    return U'\uFFFD';
}

Conversion to_panel_codes(std::span<char> utf8) {
    return convert(utf8, '\0', nullptr);
}

std::string_view to_panel_codes_or(std::span<char> utf8, char stand_in, ProblemSink& sink) {
    return convert(utf8, stand_in, &sink).codes;
}

std::size_t whole_characters(std::string_view text, std::size_t most) {
    if (text.size() <= most) {
        return text.size();
    }
    std::size_t lead = most;
    while (lead > 0 && most - lead < 3 && continues_a_character(text[lead])) {
        --lead;
    }
    const Decoded decoded = decode({text.data() + lead, text.size() - lead});
    return decoded.length > 0 && lead + decoded.length > most ? lead : most;
}

Description describe_problem(const Conversion& conversion) {
    return described(conversion, true);
}

Description describe_character_problem(const Conversion& conversion) {
    return described(conversion, false);
}

}  // namespace morvel::panel_text
