// Bytes written in hex: one or two digits each, upper or lower case, apart by spaces or
// tabs. Carriage returns count as spaces, so text written on Windows reads alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace sim {

// Takes the text a character at a time, holding only the bytes read so far.
class HexBytesReader {
public:
    // More bytes than `longest` are not hex bytes of this text either.
    explicit HexBytesReader(std::size_t longest = SIZE_MAX) : longest_(longest) {}

    // False once the text is not hex bytes; later characters change nothing.
    bool take(char c);
    // Ends the text; false when it is not hex bytes.
    bool finish();
    // The bytes, once finish() returned true.
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    // Forgets everything, for the next text; keeps the memory of the bytes.
    void clear();
    // The text was not hex bytes because it held more than `longest` of them.
    bool too_long() const { return too_long_; }

private:
    std::size_t longest_;
    std::vector<std::uint8_t> bytes_;
    int digits_ = 0;  // of the byte being read
    int value_ = 0;
    bool bad_ = false;
    bool too_long_ = false;
};

std::optional<std::vector<std::uint8_t>> parse_hex_bytes(std::string_view text);

}  // namespace sim
