// The board a program takes, and takes back after a loss. First the board the user named,
// by its row or its path; once taken, only the same board, in whichever row (and node) it
// comes back, never another that moved into its row. A board known by its row alone (the
// virtual board, whose library walks a bus no system lists, or rows the listing does not
// match) is the board in that row.
#pragma once

#include <cstdint>
#include <string_view>

#include "board_list.h"

namespace morvel::board_list {

class TakenBoard {
public:
    // The board the user named: the one at path when path is not empty (it must outlive
    // the first take), else the one in row. Nothing is taken yet.
    void choose(std::int32_t row, std::string_view path = {});

    // The library's row of that board among boards, or -1 when it is not there.
    std::int32_t row_in(const Boards& boards) const;

    // The board in row of boards is taken: from now on it alone is the one chosen.
    void take(const Boards& boards, std::int32_t row);

    // Whether the board taken is known by the system's listing, not by its row alone.
    bool listed() const { return listed_; }
    // The board taken, as the board lock takes it (lock_target).
    const ListedBoard& board() const { return board_; }

private:
    std::int32_t row_ = 0;
    std::string_view path_;
    ListedBoard board_{};
    bool listed_ = false;
};

}  // namespace morvel::board_list
