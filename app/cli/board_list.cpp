/*
 * Ties the system's board listing to the library's row numbers. find_boards fills both sides, and
 * listed_row, which the searches and lock_target go through, yields a row only while their counts
 * agree. After a mismatch the searches therefore return -1 and lock_target falls back to a made-up
 * name.
 */
#include "board_list.h"

#include "bounded_text.h"
#include "tessel.h"

namespace morvel::board_list {

void ListedBoard::set_path(std::string_view text) {
    path_length = 0;
    // One place is kept for the zero: 511 characters fit, while 512 leave the length at 0, since a
    // cut path would not name the board.
    if (text.size() >= path_capacity) {
        return;
    }
    for (const char c : text) {
        path[path_length++] = c;
    }
    path[path_length] = '\0';
}

bool ListedBoard::same_board(const ListedBoard& other) const {
    // An identity on one side only settles nothing, so the paths decide; two empty paths never
    // match.
    if (identity_length > 0 && other.identity_length > 0) {
        return identity_text() == other.identity_text();
    }
    return path_length > 0 && path_text() == other.path_text();
}

const ListedBoard* Boards::listed_row(std::int32_t row) const {
    if (!matches() || row < 0 || row >= rows) {
        return nullptr;
    }
    return &listed[static_cast<std::size_t>(row)];
}

std::int32_t Boards::row_of(std::string_view path) const {
    for (std::int32_t row = 0; row < rows; ++row) {
        const ListedBoard* board = listed_row(row);
        if (board == nullptr) {
            return -1;
        }
        if (board->path_length > 0 && board->path_text() == path) {
            return row;
        }
    }
    return -1;
}

std::int32_t Boards::row_of(const ListedBoard& board) const {
    for (std::int32_t row = 0; row < rows; ++row) {
        const ListedBoard* listed_board = listed_row(row);
        if (listed_board == nullptr) {
            return -1;
        }
        if (listed_board->same_board(board)) {
            return row;
        }
    }
    return -1;
}

ListedBoard lock_target(const Boards& boards, std::int32_t row) {
    if (const ListedBoard* listed = boards.listed_row(row)) {
        return *listed;
    }
    ListedBoard named;
    named.set_path(BoundedText<32>().append("morvel board row ", decimal(static_cast<std::uint64_t>(row))));
    return named;
}

void find_boards(Lister list, Boards& boards) {
    boards.obstacle = {};
    boards.listed_count = list != nullptr ? list(boards.listed, boards.obstacle) : 0;
    // uio_getdevs gives the count negated: -3 becomes 3 rows.
    boards.rows = uio_find(0, 0, 0, 0) == -1 ? -1 : -uio_getdevs(0, 0, 0, 0);
}

}  // namespace morvel::board_list
