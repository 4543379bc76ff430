/*
 * Gathers hex digits in value_ until a space or the closing finish() moves them into bytes_, so
 * the last byte is missing until finish() is called. The first fault sets bad_, which turns away
 * all further input until clear().
 */
#include "hex_bytes.h"

namespace sim {
namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

bool HexBytesReader::take(char c) {
    if (bad_) {
        return false;
    }
    if (is_space(c)) {
        return finish();
    }
    const int digit = hex_digit(c);
    // A third digit is refused, not taken as the start of a new byte: "1234" fails at the 3, while
    // "12 34" gives 0x12 and 0x34.
    if (digit < 0 || digits_ == 2) {
        bad_ = true;
        return false;
    }
    value_ = value_ * 16 + digit;
    ++digits_;
    return true;
}

bool HexBytesReader::finish() {
    if (bad_) {
        return false;
    }
    if (digits_ != 0) {
        // Checked only when another byte is complete, so exactly longest_ bytes followed by spaces
        // still pass.
        if (bytes_.size() == longest_) {
            bad_ = true;
            too_long_ = true;
            return false;
        }
        bytes_.push_back(static_cast<std::uint8_t>(value_));
        digits_ = 0;
        value_ = 0;
    }
    return true;
}

void HexBytesReader::clear() {
    bytes_.clear();
    digits_ = 0;
    value_ = 0;
    bad_ = false;
    too_long_ = false;
}

std::optional<std::vector<std::uint8_t>> parse_hex_bytes(std::string_view text) {
    HexBytesReader reader;
    for (const char c : text) {
        reader.take(c);
    }
    if (!reader.finish()) {
        return std::nullopt;
    }
    return reader.bytes();
}

}  // namespace sim
