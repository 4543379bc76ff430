// Which row a program takes its board from, first and after a loss: the row or the path
// named, then only the board taken, wherever it comes back; a board known by its row alone
// is the board in that row.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "case_names.h"
#include "taken_board.h"

using namespace morvel;

namespace {

struct Listed {
    std::string path;
    std::string identity;  // empty: the system tells none
};

// The library's rows, and the system's listing beside them (fewer entries than rows: the
// listing does not match).
struct Found {
    std::int32_t rows;
    std::vector<Listed> listed;
};

board_list::Boards boards_of(const Found& found) {
    board_list::Boards boards;
    boards.rows = found.rows;
    boards.listed_count = found.listed.size();
    for (std::size_t row = 0; row < found.listed.size(); ++row) {
        board_list::ListedBoard& board = boards.listed[row];
        board.set_path(found.listed[row].path);
        board.identity_length = found.listed[row].identity.copy(board.identity, board_list::path_capacity);
    }
    return boards;
}

const Listed a{"/dev/hidraw0", "port 1-1"};
const Listed b{"/dev/hidraw1", "port 1-2"};
// Board a plugged back into its port: another node, the same identity.
const Listed a_again{"/dev/hidraw2", "port 1-1"};
// Another board at a's old node.
const Listed c_at_a_node{"/dev/hidraw0", "port 1-3"};
const Listed plain_a{"/dev/hidraw0", ""};
const Listed plain_a_again{"/dev/hidraw2", ""};

struct Take {
    Found from;
    std::int32_t row;
};

struct RowCase {
    const char* name;
    std::int32_t row;  // the choice: the path when not empty, else the row
    const char* path;
    std::optional<Take> taken;
    Found now;
    std::int32_t expected;
};

class TakenBoardRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(TakenBoardRow, IsTheRowOfTheBoardChosenOrTaken) {
    const RowCase& c = GetParam();
    board_list::TakenBoard board;
    board.choose(c.row, c.path);
    if (c.taken) {
        const board_list::Boards before = boards_of(c.taken->from);
        board.take(before, c.taken->row);
    }
    EXPECT_EQ(board.row_in(boards_of(c.now)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, TakenBoardRow,
    ::testing::Values(
        RowCase{"RowNamed", 1, "", std::nullopt, {2, {a, b}}, 1},
        RowCase{"RowNamedPastTheBoards", 2, "", std::nullopt, {2, {a, b}}, -1},
        RowCase{"RowNamedWithoutTheLibrary", 0, "", std::nullopt, {-1, {}}, -1},
        RowCase{"PathNamed", 0, "/dev/hidraw1", std::nullopt, {2, {a, b}}, 1},
        RowCase{"PathNamedNotListed", 0, "/dev/hidraw7", std::nullopt, {2, {a, b}}, -1},
        RowCase{"PathNamedWhileTheListingDoesNotMatch", 0, "/dev/hidraw0", std::nullopt, {2, {a}}, -1},
        RowCase{"TakenBackInAnotherRowAtAnotherNode", 0, "", Take{{2, {a, b}}, 0}, {2, {b, a_again}}, 1},
        RowCase{"TakenByPathBackAtAnotherNode", 0, "/dev/hidraw0", Take{{1, {a}}, 0}, {1, {a_again}}, 0},
        RowCase{"AnotherBoardInItsOldRowIsNotTaken", 0, "", Take{{2, {a, b}}, 0}, {1, {b}}, -1},
        RowCase{"AnotherBoardAtItsOldNodeIsNotTaken", 0, "", Take{{1, {a}}, 0}, {2, {b, c_at_a_node}}, -1},
        RowCase{"WithoutIdentityTakenBackAtItsPath", 0, "", Take{{1, {plain_a}}, 0}, {2, {b, plain_a}}, 1},
        RowCase{"WithoutIdentityNotKnownAtAnotherNode", 0, "", Take{{1, {plain_a}}, 0}, {1, {plain_a_again}}, -1},
        RowCase{"TakenWhileTheListingDoesNotMatch", 0, "", Take{{2, {a, b}}, 1}, {2, {a}}, -1},
        RowCase{"RowOnlyIsTheBoardInThatRow", 1, "", Take{{2, {}}, 1}, {2, {}}, 1},
        RowCase{"RowOnlyPastTheBoards", 1, "", Take{{2, {}}, 1}, {1, {}}, -1},
        RowCase{"RowOnlyOnceTheListingMatches", 1, "", Take{{2, {}}, 1}, {2, {b, a}}, 1}),
    test_support::case_name);

}  // namespace
