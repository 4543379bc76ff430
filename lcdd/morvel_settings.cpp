/*
 * Turns the text of each configuration value into a field of Settings, or into a sentence naming
 * the key, the refused value and what the key takes. Size goes straight to parse_geometry with its
 * field; the other parsers write theirs only after the value has passed.
 */
#include "morvel_settings.h"

#include "number_text.h"

namespace morvel::lcdd {

Problem parse_size(std::string_view value, Settings& settings) {
    if (panel::parse_geometry(value, settings.geometry)) {
        return {};
    }
    return Problem().append("Size=", value, ": ", panel::not_a_size, panel::supported_sizes);
}

Problem parse_board(std::string_view value, Settings& settings) {
    // The bound is the last row, not the count: with 64 rows, 63 is taken and 64 refused.
    if (const auto row = number_text::number_of(value, static_cast<std::uint32_t>(most_boards - 1))) {
        settings.board = static_cast<int>(*row);
        return {};
    }
    return Problem().append("Board=", value, " is not a board row; it takes 0 to ", decimal(most_boards - 1),
                            ", the place of the board among the supported boards found");
}

Problem parse_charmap(std::string_view value, Settings& settings) {
    if (value == "none" || value == "latin1") {
        settings.latin1 = value == "latin1";
        return {};
    }
    return Problem().append("CharMap=", value,
                            " is not a character map; it takes none (the bytes are the panel's codes) or latin1");
}

Problem parse_refresh(std::string_view value, Settings& settings) {
    // Given in seconds, kept in milliseconds: 0.5 becomes 500, and 0 stays 0, which the flush
    // takes as no refresh.
    if (const auto milliseconds = number_text::milliseconds_of(value)) {
        settings.refresh_ms = *milliseconds;
        return {};
    }
    return Problem().append("Refresh=", value, " is not a time; it takes seconds, 0 to ",
                            decimal(number_text::most_seconds), ", such as 5 or 0.5 (0: never)");
}

Problem parse_delay_mult(std::string_view value, Settings& settings) {
    const auto multiplier = number_text::number_of(value, number_text::most_delay_mult);
    // number_of bounds only the top and lets 0 through, as Board needs, so 0 is refused here.
    if (multiplier && *multiplier >= 1) {
        settings.delay_mult = static_cast<std::int16_t>(*multiplier);
        return {};
    }
    return Problem().append("DelayMult=", value, " is not a multiplier; it takes a whole number from 1 to ",
                            decimal(number_text::most_delay_mult));
}

}  // namespace morvel::lcdd
