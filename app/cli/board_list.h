// The supported boards as the system lists them, in the order the library takes them into
// its rows, and why a supported board is not among them: the library tells only how many
// it has, and a person choosing a board, or the board lock, needs its path.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "supported_boards.h"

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
    // What tells the board from another across a re-plug, as the system reports it (its
    // serial number, or the place where it is plugged); empty when it cannot be had.
    char identity[path_capacity] = {};
    std::size_t identity_length = 0;

    std::string_view path_text() const { return {path, path_length}; }
    std::string_view identity_text() const { return {identity, identity_length}; }
    void set_path(std::string_view text);
    // The same board: by identity when both have one, else by path.
    bool same_board(const ListedBoard& other) const;
};

// Why a supported board the walk met is not among the rows.
enum class Unopened {
    none,
    gone,      // pulled out since the system listed it: nothing to tell
    refused,   // this user may not open its node
    unusable,  // it opens, but its reports are none the library can carry
};

// The first supported board the walk met but could not take, with its path; a refused or
// unusable one counts before one that is gone.
struct Obstacle {
    Unopened why = Unopened::none;
    const char* problem = "";  // unusable: a clause on what is wrong with it ("its report descriptor is empty")
    char path[path_capacity] = {};
    std::size_t path_length = 0;

    std::string_view path_text() const { return {path, path_length}; }
};

// Fills rows from the first, at most rows.size(), and obstacle; returns how many rows it
// filled.
using Lister = std::size_t (*)(std::span<ListedBoard> rows, Obstacle& obstacle);

// This system's listing: one walk through the library's platform backend, compiled into
// the program.
std::size_t list_supported_boards(std::span<ListedBoard> rows, Obstacle& obstacle);

// The system's listing beside the library's rows, from one discovery: the one place where
// a row of the library's is given its path.
struct Boards {
    std::array<ListedBoard, tessel::max_devices> listed{};
    std::size_t listed_count = 0;
    Obstacle obstacle;
    // The library's rows, or -1 when the system's HID library cannot be used.
    std::int32_t rows = 0;

    // The listing's rows are the library's only when both admitted as many boards: a board
    // plugged between two walks, or a library that walks another bus (the virtual board),
    // leaves the paths unknown.
    bool matches() const { return rows >= 0 && static_cast<std::int32_t>(listed_count) == rows; }
    // The listing's row for the library's row, or null when the listing does not match.
    const ListedBoard* listed_row(std::int32_t row) const;
    // The library's row of the board at path, or -1.
    std::int32_t row_of(std::string_view path) const;
    // The library's row of the same board as board (ListedBoard::same_board), or -1.
    std::int32_t row_of(const ListedBoard& board) const;
};

// What the board lock takes for the library's row: the listed board, or, when the listing
// does not match, one named "morvel board row N", a name no node carries (on Linux no
// lock is taken then, on Windows the mutex of that name).
ListedBoard lock_target(const Boards& boards, std::int32_t row);

// Lists the boards with list (none when null), then runs the library's discovery
// (uio_find), which closes the rows of an earlier one.
void find_boards(Lister list, Boards& boards);

// How a program comes by its boards: the library's discovery, which closes the rows of an
// earlier one, with the listing beside its rows.
using Discovery = void (*)(Boards& boards);

// For a program over a library it cannot see into (tessel.dll, libtessel.so): this
// system's listing, then uio_find. Two walks; a board plugged or pulled between them
// leaves the paths unknown.
void find_in_two_walks(Boards& boards);

// For a program with the library's core compiled in: one walk, the library's own, which
// names each row as it takes it.
void find_in_one_walk(Boards& boards);

}  // namespace morvel::board_list
