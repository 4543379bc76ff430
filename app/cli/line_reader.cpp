/*
 * Cuts an Input's bytes into lines: next() drains buffer_ into line_ and refills it only when
 * empty, so bytes after a newline wait there for the next call.
 */
#include "line_reader.h"

#include "panel_text.h"

namespace morvel::lcd_tool {

std::span<char> LineReader::whole_line(std::size_t length) {
    return std::span(line_.data(), panel_text::whole_characters({line_.data(), length}, line_room));
}

bool LineReader::line_ready() const {
    for (std::size_t i = start_; i < end_; ++i) {
        if (buffer_[i] == '\n') {
            return true;
        }
    }
    // Once the end is seen, next() no longer calls read(), so it cannot wait.
    return at_end_;
}

LineReader::Got LineReader::next(std::span<char>& line) {
    line_length_ = 0;
    bool any = false;
    for (;;) {
        while (start_ < end_) {
            const char c = buffer_[start_++];
            if (c == '\n') {
                if (line_length_ > 0 && line_[line_length_ - 1] == '\r') {
                    --line_length_;
                }
                line = whole_line(line_length_);
                return Got::line;
            }
            any = true;
            // Three bytes past line_room are kept too, for whole_line() to see whether the cut at
            // 512 splits a character; the rest is dropped.
            if (line_length_ < line_.size()) {
                line_[line_length_++] = c;
            }
        }
        if (at_end_) {
            line = whole_line(line_length_);
            return any ? Got::line : Got::end;
        }
        const std::ptrdiff_t got = input_.read(buffer_);
        if (got < 0) {
            return Got::failed;
        }
        start_ = 0;
        end_ = static_cast<std::size_t>(got);
        at_end_ = got == 0;
        if (at_end_ && !any) {
            return Got::end;
        }
    }
}

}  // namespace morvel::lcd_tool
