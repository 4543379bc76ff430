/*
 * Picks the board for a run, locks it, and finds it again after a failed write; it also prints the
 * board list. Each path starts with system_.find_boards, which refreshes the rows and the listing
 * together. open then settles the row through taken_ and takes the lock on the path kept there.
 * reconnect relies on what open left in taken_, so open must have succeeded first, and it moves
 * the lock, the row and the bus in that order.
 */
#include "board_session.h"

#include "messages.h"
#include "supported_boards.h"
#include "tessel.h"
#include "unopenable_board.h"

namespace morvel::lcd_tool {
namespace {

// Why the run has no board, told in the words LCDd's log uses for the same node.
int tell_no_board(const System& system, const board_list::Boards& boards, Output& output) {
    if (boards.rows == -1) {
        tell(output, {"the system's HID library cannot be used"});
        return no_board;
    }
    tell(output, {board_list::no_board_found});
    // Advice is asked for only when the node was refused and the system supplies a function for
    // it; otherwise the sentence is built with none.
    const bool refused = boards.obstacle.why == board_list::Unopened::refused;
    const std::string_view advice = refused && system.refused_advice != nullptr ? system.refused_advice() : "";
    const board_list::Sentence why = board_list::unopenable_board(boards.obstacle, advice);
    if (!why.view().empty()) {
        tell(output, {why});
    }
    return no_board;
}

}  // namespace

int BoardSession::open(const BoardChoice& choice, std::uint32_t wait_ms, bool tell_absence) {
    system_.find_boards(boards_);
    const std::int32_t count = boards_.rows;
    // Covers both -1, when the HID library cannot be used, and 0, when it has no board;
    // tell_no_board tells them apart.
    if (count <= 0) {
        return tell_absence ? tell_no_board(system_, boards_, output_) : no_board;
    }
    taken_.choose(choice.row, choice.path);
    row_ = taken_.row_in(boards_);
    if (row_ < 0) {
        if (!tell_absence) {
            return no_board;
        }
        if (!choice.path.empty()) {
            tell(output_, {"no USB-IO board at ", panel_text::echoed(choice.path), " (morvel-lcd list shows them)"});
        } else {
            // Asked for row 3 with one board present, this reads "no board 3: 1 board found,
            // numbered from 0".
            tell(output_, {"no board ", decimal(static_cast<std::uint64_t>(choice.row)), ": ",
                           decimal(static_cast<std::uint64_t>(count)), count == 1 ? " board" : " boards",
                           " found, numbered from 0"});
        }
        return no_board;
    }
    taken_.take(boards_, row_);
    // Only busy stops the run: a path that cannot carry a lock lets it go on without one. The path
    // is read from taken_, so take has to come before this.
    if (lock_.acquire(taken_.board().path_text(), wait_ms) == board_lock::Taken::busy) {
        tell(output_, {"the board is in use by another program"});
        return board_in_use;
    }
    return shown;
}

bool BoardSession::reconnect(panel::PanelBus& bus) {
    // Discovery closes the library's earlier rows, and the board may come back under another
    // number, so row_ is stale from here until row_in has found the board again.
    system_.find_boards(boards_);
    if (boards_.rows <= 0) {
        return false;
    }
    const std::int32_t row = taken_.row_in(boards_);
    if (row < 0) {
        return false;
    }
    // Known by its row alone, nothing more is known of it, and its lock stays as it is.
    if (taken_.listed()) {
        const board_list::ListedBoard& listed = *boards_.listed_row(row);
        if (listed.path_text() != taken_.board().path_text()) {
            // Another node: the lock goes with it (the old node is gone), unless another
            // program took the board first.
            if (lock_.acquire(listed.path_text(), 0) == board_lock::Taken::busy) {
                return false;
            }
        }
        // Reached only once the lock question is settled: when the board is busy, the return above
        // leaves taken_, row_ and the bus as they were.
        taken_.take(boards_, row);
    }
    row_ = row;
    bus.address_row(row_);
    return true;
}

int list_boards(const System& system, Output& output) {
    board_list::Boards boards;
    system.find_boards(boards);
    const std::int32_t count = boards.rows;
    if (count <= 0) {
        return tell_no_board(system, boards, output);
    }
    // The system lists no board at all where the library has some: the library is the
    // virtual board's, whose boards no system lists.
    const bool virtual_board = boards.listed_count == 0;
    for (std::int32_t row = 0; row < count; ++row) {
        const board_list::ListedBoard* board = boards.listed_row(row);
        const BoundedText<20> number = decimal(static_cast<std::uint64_t>(row));
        if (board != nullptr) {
            output.out(BoundedText<64>().append(number, " ", hex(board->vendor_id, 4), ":", hex(board->product_id, 4),
                                                " in:", decimal(board->input_length),
                                                " out:", decimal(board->output_length), " "));
            // Written apart from the 64-character text before it, because a path may run to 511
            // characters.
            output.out(board->path_length > 0 ? board->path_text() : "?");
            output.out("\n");
        } else if (virtual_board) {
            output.out(BoundedText<64>().append(number, " the virtual board\n"));
        } else {
            output.out(BoundedText<64>().append(number, " ????:???? in:? out:? ?\n"));
        }
    }
    // With 1 board listed and 2 in the library, the rows above show question marks and this line
    // gives both counts. The command still ends as shown.
    if (!boards.matches() && !virtual_board) {
        tell(output, {"the system lists ", decimal(boards.listed_count), boards.listed_count == 1 ? " board" : " boards",
                      " where the library has ", decimal(static_cast<std::uint64_t>(count)),
                      ": their details are unknown"});
    }
    return shown;
}

}  // namespace morvel::lcd_tool
