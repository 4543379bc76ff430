// Any bytes as standard input for morvel-lcd's line reader, handed over in chunks of sizes
// drawn from the input itself (a read may also fail): the lines it gives must be the lines
// of a plain split of the same bytes at each LF, a CR just before the LF dropped, a line
// past the reader's room cut to its first bytes but never inside a character, the last
// line without an LF counted (but lost to a read that fails), then the end or the
// failure; and line_ready() must be true
// exactly when a line can be given without reading.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "line_reader.h"

using namespace morvel;

namespace {

[[noreturn]] void violated(const char* what, std::size_t line) {
    std::fprintf(stderr, "line reader fault at line %zu: %s\n", line + 1, what);
    std::abort();
}

// What the reader keeps of a long line: at least this many bytes, and more than the widest
// panel shows.
constexpr std::size_t room = 512;

// The input's bytes handed out in chunks; a read that fails ends the input.
class ChunkedInput final : public lcd_tool::Input {
public:
    ChunkedInput(std::string_view bytes, std::vector<std::size_t> chunks, bool fails)
        : bytes_(bytes), chunks_(std::move(chunks)), fails_(fails) {}

    std::ptrdiff_t read(std::span<char> into) override {
        ++reads_;
        if (at_ == bytes_.size()) {
            ended_ = !fails_;
            return fails_ ? -1 : 0;
        }
        const std::size_t wanted = chunks_.empty() ? into.size() : chunks_[next_chunk_++ % chunks_.size()];
        const std::size_t count = std::min({wanted, into.size(), bytes_.size() - at_});
        bytes_.copy(into.data(), count, at_);
        at_ += count;
        return static_cast<std::ptrdiff_t>(count);
    }
    bool wait(std::uint32_t) override { return true; }

    std::size_t reads() const { return reads_; }
    std::size_t handed_out() const { return at_; }
    bool ended() const { return ended_; }  // a read gave the end

private:
    std::string_view bytes_;
    std::vector<std::size_t> chunks_;
    bool fails_;
    std::size_t at_ = 0;
    std::size_t next_chunk_ = 0;
    std::size_t reads_ = 0;
    bool ended_ = false;
};

// The length of the well-formed UTF-8 character at the start of text, or 0.
std::size_t character_length(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xF0 && lead < 0xF5                ? 4
                                                                             : 0;
    if (length == 0 || length > text.size()) {
        return 0;
    }
    char32_t value = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        value = value << 6 | (next & 0x3F);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < least[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0;
    }
    return length;
}

// Checks what the reader kept of one line of the plain split.
void check_line(std::string_view kept, std::string_view whole, std::size_t number) {
    if (whole.size() <= room) {
        if (kept != whole) {
            violated("a line other than the bytes between its newlines", number);
        }
        return;
    }
    // A cut keeps the first bytes, up to the room, less a character the room would split.
    if (!whole.starts_with(kept) || kept.size() > room || kept.size() + 3 < room) {
        violated("a long line cut other than to its first bytes", number);
    }
    std::size_t at = 0;
    while (at < room) {
        const std::size_t length = character_length(whole.substr(at));
        if (length == 0) {
            return;  // bytes that are not UTF-8 before the cut: any cut within them will do
        }
        if (at + length > room) {
            break;
        }
        at += length;
    }
    if (kept.size() != at) {
        violated("a long line cut inside a character, or short of the room", number);
    }
}

}  // namespace

// The first byte: whether the input fails at its end; the next, how many chunk sizes
// follow (each a byte, 0 meaning as much as the reader asks for); the rest is the input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const bool fails = (data[0] & 1) != 0;
    const std::size_t chunk_count = std::min<std::size_t>(data[1] % 16, size - 2);
    std::vector<std::size_t> chunks;
    for (std::size_t i = 0; i < chunk_count; ++i) {
        chunks.push_back(data[2 + i] == 0 ? SIZE_MAX : data[2 + i]);
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 2 + chunk_count, size - 2 - chunk_count);

    // The plain split.
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < bytes.size();) {
        const std::size_t newline = bytes.find('\n', start);
        if (newline == std::string_view::npos) {
            lines.push_back(bytes.substr(start));
            break;
        }
        std::string_view line = bytes.substr(start, newline - start);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        start = newline + 1;
    }
    if (fails && !bytes.empty() && !bytes.ends_with('\n')) {
        lines.pop_back();  // a line the failure cut off before its newline
    }

    ChunkedInput input(bytes, chunks, fails);
    lcd_tool::LineReader reader(input);
    std::size_t consumed = 0;  // input bytes up to the end of the last line given
    for (std::size_t number = 0;; ++number) {
        // Ready when what was handed out holds the next newline, or the input has ended.
        const std::string_view waiting = bytes.substr(consumed, input.handed_out() - consumed);
        const bool ready = reader.line_ready();
        if (ready != (waiting.find('\n') != std::string_view::npos || input.ended())) {
            violated(ready ? "a line said ready that is not read yet" : "a line read already not said ready", number);
        }
        const std::size_t reads_before = input.reads();
        std::span<char> got;
        const lcd_tool::LineReader::Got result = reader.next(got);
        if (ready && input.reads() != reads_before) {
            violated("a line said ready that needed a read", number);
        }
        if (number < lines.size()) {
            if (result != lcd_tool::LineReader::Got::line) {
                violated("a line of the input not given", number);
            }
            check_line(std::string_view(got.data(), got.size()), lines[number], number);
            const std::size_t newline = bytes.find('\n', consumed);
            consumed = newline == std::string_view::npos ? bytes.size() : newline + 1;
            continue;
        }
        const auto expected = fails ? lcd_tool::LineReader::Got::failed : lcd_tool::LineReader::Got::end;
        if (result != expected) {
            violated(fails ? "a failed read not reported after the last line" : "no end after the last line", number);
        }
        return 0;
    }
}
