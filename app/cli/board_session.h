// The board a run uses: found through the library, matched to the system's listing for its
// path, taken for this run alone with the board lock, and found again after a failed write.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "board_list.h"
#include "board_lock.h"
#include "bounded_text.h"
#include "lcd_tool.h"
#include "panel_display.h"
#include "supported_boards.h"
#include "taken_board.h"

namespace morvel::lcd_tool {

// The board asked for: a row of the library's, or the system's path of one.
struct BoardChoice {
    std::int32_t row = 0;
    std::string_view path;  // when not empty, the board with this path
};

class BoardSession final : public panel::BoardLink {
public:
    BoardSession(const System& system, Output& output) : system_(system), output_(output) {}

    // Finds the board and waits up to wait_ms for it to be free. The exit code:
    // shown when the run may go on, else the problem is told (no_board only when
    // tell_absence: a look that is repeated tells its absence once).
    int open(const BoardChoice& choice, std::uint32_t wait_ms, bool tell_absence = true);

    // The library's row of the board found by open().
    std::int32_t row() const { return row_; }

    // After a failed write: the library's discovery again, and the bus pointed at the same
    // board's row.
    bool reconnect(panel::PanelBus& bus) override;

private:
    const System& system_;
    Output& output_;
    board_list::Boards boards_;
    board_list::TakenBoard taken_;
    std::int32_t row_ = 0;
    board_lock::BoardLock lock_;
};

// The list command: every board the library has, with the system's details when its
// listing agrees.
int list_boards(const System& system, Output& output);

}  // namespace morvel::lcd_tool
