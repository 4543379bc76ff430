// Lines of standard input, one at a time, in room of its own: a line past the room keeps
// its first bytes (more than the widest panel shows), cut where a character ends, and the
// rest is read and dropped. A CR before the newline is no part of the line.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "lcd_tool.h"

namespace morvel::lcd_tool {

class LineReader {
public:
    explicit LineReader(Input& input) : input_(input) {}

    enum class Got { line, end, failed };
    // The next line, valid until the next call; a last line without a newline counts.
    Got next(std::span<char>& line);
    // Whether a whole line is read already, so next() will not wait for input.
    bool line_ready() const;
    Input& input() { return input_; }

private:
    static constexpr std::size_t line_room = 512;
    // The bytes of a character the room's end cuts, kept to find where it began.
    static constexpr std::size_t character_tail = 3;
    std::span<char> whole_line(std::size_t length);
    Input& input_;
    std::array<char, line_room + character_tail> line_{};
    std::size_t line_length_ = 0;
    std::array<char, 4096> buffer_{};
    std::size_t start_ = 0;
    std::size_t end_ = 0;
    bool at_end_ = false;
};

}  // namespace morvel::lcd_tool
