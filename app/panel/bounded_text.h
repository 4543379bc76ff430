// Text of bounded length kept in place, for messages whose every part has a known bound:
// no allocation, so the tool carries no heap string. What would pass the capacity is left out.
#pragma once

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace morvel {

template <std::size_t Capacity>
class BoundedText {
public:
    static constexpr std::size_t capacity = Capacity;

    // Each part is text, or a BoundedText such as decimal() and hex() give.
    template <typename... Parts>
    BoundedText& append(const Parts&... parts) {
        (append_one(std::string_view(parts)), ...);
        return *this;
    }

    std::string_view view() const { return {text_.data(), length_}; }
    operator std::string_view() const { return view(); }

private:
    void append_one(std::string_view part) {
        for (std::size_t i = 0; i < part.size() && length_ < Capacity; ++i) {
            text_[length_++] = part[i];
        }
    }

    std::array<char, Capacity> text_{};
    std::size_t length_ = 0;
};

// A number in decimal, as a part of a message.
inline BoundedText<20> decimal(std::uint64_t number) {
    char digits[20];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, number);
    return BoundedText<20>().append(std::string_view(digits, static_cast<std::size_t>(end.ptr - digits)));
}

// A number in upper-case hexadecimal, zero-filled to at least the given count of digits.
inline BoundedText<8> hex(std::uint32_t number, std::size_t least_digits) {
    char digits[8];
    std::size_t first = sizeof digits;
    do {
        digits[--first] = "0123456789ABCDEF"[number & 0xF];
        number >>= 4;
    } while (number != 0);
    while (first > 0 && sizeof digits - first < least_digits) {
        digits[--first] = '0';
    }
    return BoundedText<8>().append(std::string_view(digits + first, sizeof digits - first));
}

}  // namespace morvel
