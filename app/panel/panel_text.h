// Text typed by a person, as UTF-8, turned into the panel's character codes (ROM A00):
// ASCII and halfwidth katakana as the same bytes as code page 932, and the ROM's symbols
// that have a character of their own (° ¥ → ← α μ π Σ Ω ∞ √ ÷ 円 and others).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "bounded_text.h"

namespace morvel::panel_text {

enum class Problem { none, not_on_panel, not_utf8 };

struct Conversion {
    std::string_view codes;  // one panel code a character, at the text's start; empty when there is a problem
    Problem problem = Problem::none;
    std::size_t position = 0;  // the character where it fails, counted from 1
    char32_t character = 0;    // not_on_panel: the character the panel lacks
    std::uint8_t byte = 0;     // not_utf8: the first byte that is not UTF-8 there

    bool ok() const { return problem == Problem::none; }
};

// What stands on the panel for a character it lacks.
inline constexpr char stand_in = '?';

// A Latin-1 byte as the panel's code, by the same map: ASCII and the controls keep their
// bytes (0x00 to 0x0F show the custom characters), the rest become the ROM's own
// character (° ä ö ü µ ¥ · ÷ ...) where it has one, else the stand-in.
std::uint8_t latin1_code(std::uint8_t byte);

// Converts the text in place: the codes overwrite it from its start, as no character takes
// less than a byte. Stops at the first problem, the text then partly overwritten. Any byte
// string is valid input.
Conversion to_panel_codes(std::span<char> utf8);

// The character the panel shows for a code, as the map writes it: the first character the
// map turns into that code (0x5C is ¥, 0x7E →, 0xDF °), code 0 to 15 the
// custom character of its slot as U+0000 to U+0007; 0xFFFD for a code the map never gives.
char32_t shown_character(std::uint8_t code);

// A character as UTF-8, into room for four bytes.
std::string_view utf8_of(char32_t character, std::array<char, 4>& room);

// Told each problem of a lenient conversion, in the text's order.
class ProblemSink {
public:
    virtual void problem(const Conversion& conversion) = 0;

protected:
    ~ProblemSink() = default;
};

// As to_panel_codes, but every character the panel lacks, and every byte that is not
// UTF-8, becomes stand_in and is told to the sink: the codes of the whole text.
std::string_view to_panel_codes_or(std::span<char> utf8, char stand_in, ProblemSink& sink);

// How many of text's first bytes, at most `most`, end at a character's boundary: a cut at
// `most` that falls inside a character moves back to its first byte.
std::size_t whole_characters(std::string_view text, std::size_t most);

// The longest description: a quoted four-byte character, its number, and a position of
// twenty digits.
using Description = BoundedText<80>;

// The problem for a person: "é" (U+00E9) at character 3 is not on the panel.
Description describe_problem(const Conversion& conversion);
// The same without the position: "é" (U+00E9) is not on the panel.
Description describe_character_problem(const Conversion& conversion);

// Whether a character may go to a terminal as itself: not a C0 or C1 control, nor a
// bidirectional or format control (U+202E and the like), which would act on the text.
bool printable(char32_t character);

// Typed text to repeat in a message: the characters that may not go out as themselves
// written as <U+202E>, bytes that are not UTF-8 as <0xFF>; the first echo_characters
// characters, then "...".
inline constexpr std::size_t echo_characters = 48;
using Echo = BoundedText<echo_characters * 8 + 3>;
Echo echoed(std::string_view text);

}  // namespace morvel::panel_text
