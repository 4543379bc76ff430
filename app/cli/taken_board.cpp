/*
 * Resolves the chosen board to a current row: by its listing once taken, else by path, else by
 * bare row number.
 */
#include "taken_board.h"

namespace morvel::board_list {

void TakenBoard::choose(std::int32_t row, std::string_view path) {
    row_ = row;
    path_ = path;
    listed_ = false;
}

std::int32_t TakenBoard::row_in(const Boards& boards) const {
    if (listed_) {
        return boards.row_of(board_);
    }
    if (!path_.empty()) {
        return boards.row_of(path_);
    }
    return row_ >= 0 && row_ < boards.rows ? row_ : -1;
}

void TakenBoard::take(const Boards& boards, std::int32_t row) {
    board_ = lock_target(boards, row);
    listed_ = boards.listed_row(row) != nullptr;
    row_ = row;
    // From here on a board without a listing is found by row alone.
    path_ = {};
}

}  // namespace morvel::board_list
