#include "board_session.h"

#include "supported_boards.h"
#include "messages.h"
#include "tessel.h"

namespace morvel::lcd_tool {
namespace {

// The rows' order is the library's only when both walks admitted the same boards; a board
// plugged between the two listings, or a library that walks another bus (the virtual
// board), leaves the paths unknown.
bool same_count(std::size_t listed, std::int32_t rows) {
    return static_cast<std::int32_t>(listed) == rows;
}

}  // namespace

std::int32_t BoardSession::discover() {
    listed_count_ = system_.list_boards ? system_.list_boards(listed_) : 0;
    if (uio_find(0, 0, 0, 0) == -1) {
        return -1;
    }
    const std::int32_t count = -uio_getdevs(0, 0, 0, 0);
    listing_matches_ = same_count(listed_count_, count);
    return count;
}

std::int32_t BoardSession::row_of(std::string_view path) const {
    if (!listing_matches_) {
        return -1;
    }
    for (std::size_t row = 0; row < listed_count_; ++row) {
        if (listed_[row].path_length > 0 && listed_[row].path_text() == path) {
            return static_cast<std::int32_t>(row);
        }
    }
    return -1;
}

int BoardSession::open(const BoardChoice& choice, std::uint32_t wait_ms) {
    const std::int32_t count = discover();
    if (count == -1) {
        tell(output_, {"the system's HID library cannot be used"});
        return no_board;
    }
    if (count == 0) {
        tell(output_, {"no USB-IO board found"});
        const std::string_view why = system_.why_no_board ? system_.why_no_board() : "";
        if (!why.empty()) {
            tell(output_, {why});
        }
        return no_board;
    }
    if (!choice.path.empty()) {
        row_ = row_of(choice.path);
        if (row_ < 0) {
            tell(output_, {"no USB-IO board at ", panel_text::echoed(choice.path), " (morvel-lcd list shows them)"});
            return no_board;
        }
    } else {
        row_ = choice.row;
        if (row_ >= count) {
            tell(output_, {"no board ", decimal(static_cast<std::uint64_t>(row_)), ": ",
                           decimal(static_cast<std::uint64_t>(count)), count == 1 ? " board" : " boards",
                           " found, numbered from 0"});
            return no_board;
        }
    }
    path_known_ = listing_matches_;
    if (path_known_) {
        chosen_ = listed_[static_cast<std::size_t>(row_)];
    } else {
        // Without its path the board is known by its row, a name no node carries: on Linux
        // it takes no lock then, on Windows the mutex of that name.
        chosen_ = {};
        chosen_.set_path(BoundedText<32>().append("morvel board row ", decimal(static_cast<std::uint64_t>(row_))));
    }
    if (lock_.acquire(chosen_.path_text(), wait_ms) == board_lock::Taken::busy) {
        tell(output_, {"the board is in use by another program"});
        return board_in_use;
    }
    return shown;
}

bool BoardSession::reconnect(panel::PanelBus& bus) {
    const std::int32_t count = discover();
    if (count <= 0) {
        return false;
    }
    // The board by its path when it has one; plugged in again it often gets another node,
    // and then it is the board in its old row.
    std::int32_t row = path_known_ ? row_of(chosen_.path_text()) : -1;
    if (row < 0) {
        row = row_;
    }
    if (row >= count) {
        return false;
    }
    if (listing_matches_ && listed_[static_cast<std::size_t>(row)].path_text() != chosen_.path_text()) {
        // Another node: the lock goes with it (the old node is gone), unless another
        // program took the board first.
        if (lock_.acquire(listed_[static_cast<std::size_t>(row)].path_text(), 0) == board_lock::Taken::busy) {
            return false;
        }
        chosen_ = listed_[static_cast<std::size_t>(row)];
        path_known_ = true;
    }
    row_ = row;
    bus.address_row(row_);
    return true;
}

int list_boards(const System& system, Output& output) {
    std::array<board_list::ListedBoard, tessel::max_devices> listed{};
    const std::size_t listed_count = system.list_boards ? system.list_boards(listed) : 0;
    if (uio_find(0, 0, 0, 0) == -1) {
        tell(output, {"the system's HID library cannot be used"});
        return no_board;
    }
    const std::int32_t count = -uio_getdevs(0, 0, 0, 0);
    if (count == 0) {
        tell(output, {"no USB-IO board found"});
        const std::string_view why = system.why_no_board ? system.why_no_board() : "";
        if (!why.empty()) {
            tell(output, {why});
        }
        return no_board;
    }
    const bool matches = same_count(listed_count, count);
    for (std::int32_t row = 0; row < count; ++row) {
        const board_list::ListedBoard& board = listed[static_cast<std::size_t>(row)];
        if (matches) {
            output.out(BoundedText<64>().append(decimal(static_cast<std::uint64_t>(row)), " ", hex(board.vendor_id, 4),
                                                ":", hex(board.product_id, 4), " in:", decimal(board.input_length),
                                                " out:", decimal(board.output_length), " "));
            output.out(board.path_length > 0 ? board.path_text() : "?");
            output.out("\n");
        } else {
            output.out(BoundedText<64>().append(decimal(static_cast<std::uint64_t>(row)), " ????:???? in:? out:? ?\n"));
        }
    }
    if (!matches) {
        tell(output, {"the system lists ", decimal(listed_count), listed_count == 1 ? " board" : " boards",
                      " where the library has ", decimal(static_cast<std::uint64_t>(count)),
                      ": their details are unknown"});
    }
    return shown;
}

}  // namespace morvel::lcd_tool
