#include "morvel_settings.h"

namespace morvel::lcdd {

std::string parse_size(std::string_view value, Settings& settings) {
    if (panel::parse_geometry(value, settings.geometry)) {
        return "";
    }
    return "Size=" + std::string(value) + ": " + std::string(panel::not_a_size) + std::string(panel::supported_sizes);
}

std::string parse_board(std::string_view value, Settings& settings) {
    int row = 0;
    bool digits = !value.empty() && value.size() <= 2;
    for (const char digit : value) {
        digits = digits && digit >= '0' && digit <= '9';
        row = row * 10 + (digit - '0');
    }
    if (digits && row < most_boards) {
        settings.board = row;
        return "";
    }
    return "Board=" + std::string(value) + " is not a board row; it takes 0 to " + std::to_string(most_boards - 1) +
           ", the place of the board among the supported boards found";
}

std::string parse_charmap(std::string_view value, Settings& settings) {
    if (value == "none" || value == "latin1") {
        settings.latin1 = value == "latin1";
        return "";
    }
    return "CharMap=" + std::string(value) +
           " is not a character map; it takes none (the bytes are the panel's codes) or latin1";
}

}  // namespace morvel::lcdd
