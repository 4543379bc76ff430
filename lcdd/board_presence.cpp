#include "board_presence.h"

#include <cstdio>

#include "lcdd_driver.h"
#include "tessel.h"
#include "unopenable_board.h"

namespace morvel::lcdd {
namespace {

// What lets LCDd's user open a node the system refuses it.
constexpr std::string_view refused_advice = "install 61-morvel-lcdd.rules with LCDd's User as OWNER";

// The longest of the presence's news: its words around a board's path or an unopenable
// board's sentence.
using News = BoundedText<board_list::Sentence::capacity + 80>;

}  // namespace

bool BoardPresence::discover(Clock::time_point now) {
    last_look_ = now;
    // Discovery closes the rows of an earlier one before it opens the boards again.
    if (system_.find_boards != nullptr) {
        system_.find_boards(boards_);
    } else {
        board_list::find_boards(nullptr, boards_);
    }
    row_ = taken_.row_in(boards_);
    if (row_ < 0 || !take_lock()) {
        return false;
    }
    uio_seldev(row_, 0, 0, 0);
    present_ = true;
    last_question_ = now;
    return true;
}

bool BoardPresence::take_lock() {
    node_ = {};
    if (system_.find_boards == nullptr) {
        return true;
    }
    // A board plugged or pulled between two walks: the rows are not the library's, and the
    // next look finds them again.
    const board_list::ListedBoard* listed = boards_.listed_row(row_);
    if (listed == nullptr) {
        return false;
    }
    const std::string_view path = listed->path_text();
    if (lock_.acquire(path, 0) != board_lock::Taken::busy) {
        told_busy_ = {};
        node_ = identify_node(listed->path);
        taken_.take(boards_, row_);
        return true;
    }
    if (told_busy_.view() != path) {
        told_busy_ = {};
        told_busy_.append(path);
        tell_(lcdd::warning,
              News().append("morvel: the USB-IO board at ", path, " is in use by another program; waiting for it"));
    }
    return false;
}

void BoardPresence::explain() {
    const board_list::Sentence why = board_list::unopenable_board(boards_.obstacle, refused_advice);
    if (why.view().empty() || why.view() == told_unopenable_.view()) {
        return;
    }
    told_unopenable_ = why;
    tell_(lcdd::warning, News().append("morvel: ", why));
}

bool BoardPresence::start(Clock::time_point now) {
    if (discover(now)) {
        return true;
    }
    if (!told_busy_.view().empty()) {
        return false;
    }
    char message[160];
    std::snprintf(message, sizeof message,
                  "morvel: %.*s at row %d yet; the panel comes up within a second of its arrival",
                  static_cast<int>(board_list::no_board_found.size()), board_list::no_board_found.data(), board_);
    tell_(lcdd::notice, message);
    explain();
    return false;
}

bool BoardPresence::ready(Clock::time_point now) {
    if (present_) {
        return true;
    }
    if (now - last_look_ < retry_interval) {
        return false;
    }
    if (!discover(now)) {
        explain();
        return false;
    }
    told_unopenable_ = {};
    char message[160];
    std::snprintf(message, sizeof message, "morvel: USB-IO board at row %d found; showing the current screen", row_);
    tell_(lcdd::notice, message);
    return true;
}

void BoardPresence::lose(std::string_view why) {
    if (!present_) {
        return;
    }
    present_ = false;
    lock_.release();
    tell_(lcdd::warning, News().append("morvel: lost the USB-IO board: ", why, "; looking for it once a second"));
}

bool BoardPresence::answers(Clock::time_point now) {
    if (!present_) {
        return false;
    }
    if (now - last_question_ < retry_interval) {
        return true;
    }
    last_question_ = now;
    // Without its path the board's node cannot be told: a failed write tells instead.
    if (!node_.known) {
        return true;
    }
    if (identify_node(taken_.board().path) != node_) {
        lose("its node is gone");
        return false;
    }
    return true;
}

void BoardPresence::stop() {
    uio_free(0, 0, 0, 0);
    lock_.release();
    present_ = false;
}

}  // namespace morvel::lcdd
