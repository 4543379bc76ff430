// Numbers as a person writes them in options and settings, read without exceptions or heap:
// morvel-lcd's options and the LCDd module's keys take them the same way.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace morvel::number_text {

inline constexpr std::uint32_t most_seconds = 86400;
inline constexpr std::uint32_t most_delay_mult = 100;

// Decimal digits only, at most six, up to `most`.
std::optional<std::uint32_t> number_of(std::string_view text, std::uint32_t most);

// Seconds as sleep takes them, whole or with a fraction (5, 0.2, .5, 1.): in milliseconds,
// the digits past the third after the point dropped; at most most_seconds.
std::optional<std::uint32_t> milliseconds_of(std::string_view text);

}  // namespace morvel::number_text
