// The supported boards as the system lists them, in the order the library takes them into
// its rows: the library tells only how many it has, and a person choosing a board, or the
// board lock, needs its path. One backend per system, walking as the library's backend walks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace morvel::board_list {

inline constexpr std::size_t path_capacity = 512;

struct ListedBoard {
    std::uint16_t vendor_id = 0;
    std::uint16_t product_id = 0;
    // Report lengths with the id byte; 0 when the board's capabilities cannot be read.
    std::uint16_t input_length = 0;
    std::uint16_t output_length = 0;
    char path[path_capacity] = {};  // empty when it does not fit
    std::size_t path_length = 0;

    std::string_view path_text() const { return {path, path_length}; }
    void set_path(std::string_view text);
};

// Fills rows from the first, at most rows.size(); returns how many it filled.
using Lister = std::size_t (*)(std::span<ListedBoard> rows);

// This system's listing.
std::size_t list_supported_boards(std::span<ListedBoard> rows);

}  // namespace morvel::board_list
