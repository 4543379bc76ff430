/*
 * Turns decimal text into bounded integers without floating point: milliseconds_of() splits at the
 * first point, hands the whole seconds to number_of() and builds the milliseconds from the
 * fraction's digits. Malformed or too large text gives nullopt.
 */
#include "number_text.h"

#include <algorithm>

namespace morvel::number_text {

std::optional<std::uint32_t> number_of(std::string_view text, std::uint32_t most) {
    // Six digits reach 999999 at most, so the sum below cannot overflow; leading zeros count, so
    // 0000005 is refused.
    if (text.empty() || text.size() > 6) {
        return std::nullopt;
    }
    std::uint32_t number = 0;
    for (const char digit : text) {
        if (digit < '0' || digit > '9') {
            return std::nullopt;
        }
        number = number * 10 + static_cast<std::uint32_t>(digit - '0');
    }
    return number <= most ? std::optional(number) : std::nullopt;
}

std::optional<std::uint32_t> milliseconds_of(std::string_view text) {
    // Without substr, which could throw.
    const std::size_t point = std::min(text.find('.'), text.size());
    const std::string_view whole(text.data(), point);
    const std::string_view fraction = point == text.size() ? std::string_view{}
                                                           : std::string_view(text.data() + point + 1, text.size() - point - 1);
    if (whole.empty() && fraction.empty()) {
        return std::nullopt;
    }
    // A second point is refused here too, as in 1.2.3.
    if (fraction.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<std::uint32_t> seconds = whole.empty() ? std::optional<std::uint32_t>(0)
                                                               : number_of(whole, most_seconds);
    if (!seconds) {
        return std::nullopt;
    }
    std::uint32_t milliseconds = 0;
    // Missing digits count as zero: .2 gives 200, while 1.2345 gives 234 here.
    for (std::size_t i = 0; i < 3; ++i) {
        milliseconds = milliseconds * 10 + (i < fraction.size() ? static_cast<std::uint32_t>(fraction[i] - '0') : 0);
    }
    // The fraction can still pass the limit: 86400.5 gets through number_of() but makes 86400500.
    const std::uint32_t total = *seconds * 1000 + milliseconds;
    return total <= most_seconds * 1000 ? std::optional(total) : std::nullopt;
}

}  // namespace morvel::number_text
