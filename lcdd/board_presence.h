// Whether the module's board is in hand, and finding it again. LCDd starts at boot, often
// before the board is plugged in, and keeps serving while it is away: discovery runs at
// most once a second from the frames, and each change is told once, not once a frame.
#pragma once

#include <chrono>
#include <string_view>

#include "board_list.h"
#include "board_lock.h"
#include "bounded_text.h"
#include "monotonic_clock.h"
#include "node_identity.h"
#include "panel_display.h"
#include "taken_board.h"
#include "unopenable_board.h"

namespace morvel::lcdd {

using Clock = MonotonicClock;
inline constexpr Clock::duration retry_interval = std::chrono::seconds(1);

// Where the presence tells its news (LCDd's report in the module).
using Teller = void (*)(int level, std::string_view message);

// What the presence asks of the system beyond the library: the boards' paths, for the
// board lock (one user of a board at a time: morvel-lcd waits while LCDd holds it, and
// LCDd waits while morvel-lcd does) and for telling that the board is still there, and
// why a board is not found. Null: none of these.
struct SystemBoards {
    board_list::Discovery find_boards = nullptr;
};

class BoardPresence final : public panel::BoardLink {
public:
    BoardPresence(int board, Teller tell, SystemBoards system = {})
        : board_(board), tell_(tell), system_(system), row_(board) {
        taken_.choose(board);
    }

    // The first discovery; false (told once) when the board is not there yet.
    bool start(Clock::time_point now);
    // True when the board is in hand; while it is away, looks again once a retry interval
    // has passed since the last look.
    bool ready(Clock::time_point now);
    // The board is no longer in hand, for the reason given ("a write to the board failed
    // (No such device)"), told once.
    void lose(std::string_view why);
    // Whether the board is still there, asked at most once a retry interval: a frame that
    // changes nothing writes nothing, and a board pulled out and plugged back in would
    // otherwise stay blank until the screen changes. Told by its node (the same node, not
    // one made since), never by a reply, which a board may be slow to give or never give:
    // the check does not wait on the board. False (told once) when it is gone.
    bool answers(Clock::time_point now);
    // Closes the boards and lets the board go.
    void stop();
    bool holds_lock() const { return lock_.held(); }

    bool present() const { return present_; }
    // The library's row of the board in hand: the board once taken comes back in whichever
    // row the system lists it.
    int row() const { return row_; }
    // The display asks after a failed flush: by then ready() has found the board again,
    // and the bus addresses its row.
    bool reconnect(panel::PanelBus& bus) override {
        if (present_) {
            bus.address_row(row_);
        }
        return present_;
    }

private:
    bool discover(Clock::time_point now);
    // After a discovery that found nothing: tells once why a supported board the walk met
    // cannot be used.
    void explain();
    // Takes the board lock of the chosen board; false (told once) while another holds it.
    bool take_lock();

    int board_;
    Teller tell_;
    SystemBoards system_;
    board_list::Boards boards_;
    // The board once taken, which alone is taken back after it was lost; the row in use.
    board_list::TakenBoard taken_;
    int row_ = 0;
    // The chosen board's node as taken; unknown without its path.
    NodeIdentity node_;
    // What was told last of an unopenable board and of a board in use, so as to tell each once.
    board_list::Sentence told_unopenable_;
    BoundedText<board_list::path_capacity> told_busy_;
    board_lock::BoardLock lock_;
    bool present_ = false;
    Clock::time_point last_look_{};
    Clock::time_point last_question_{};
};

}  // namespace morvel::lcdd
