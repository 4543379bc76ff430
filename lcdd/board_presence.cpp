#include "board_presence.h"

#include <array>
#include <cstdio>

#include "lcdd_driver.h"
#include "morvel_settings.h"
#include "tessel.h"

namespace morvel::lcdd {

bool BoardPresence::discover(Clock::time_point now) {
    last_look_ = now;
    // uio_find closes the rows of an earlier discovery before it opens the boards again.
    if (uio_find(0, 0, 0, 0) != 0 || -uio_getdevs(0, 0, 0, 0) <= board_ || !take_lock()) {
        return false;
    }
    uio_seldev(board_, 0, 0, 0);
    present_ = true;
    last_question_ = now;
    return true;
}

bool BoardPresence::take_lock() {
    if (system_.list == nullptr) {
        return true;
    }
    std::array<board_list::ListedBoard, most_boards> listed{};
    const std::size_t count = system_.list(listed);
    // A board plugged or pulled between the two listings: the rows are not the library's,
    // and the next look finds them again.
    if (static_cast<std::int32_t>(count) != -uio_getdevs(0, 0, 0, 0)) {
        return false;
    }
    const std::string_view path = listed[static_cast<std::size_t>(board_)].path_text();
    if (lock_.acquire(path, 0) != board_lock::Taken::busy) {
        told_busy_.clear();
        return true;
    }
    if (told_busy_ != path) {
        told_busy_ = path;
        const std::string message =
            "morvel: the USB-IO board at " + told_busy_ + " is in use by another program; waiting for it";
        tell_(lcdd::warning, message.c_str());
    }
    return false;
}

void BoardPresence::explain() {
    const std::string node = system_.unopenable != nullptr ? system_.unopenable() : "";
    if (node.empty() || node == told_unopenable_) {
        return;
    }
    told_unopenable_ = node;
    const std::string message = "morvel: a USB-IO board is attached at " + node +
                                " but this user may not open it: install 61-morvel-lcdd.rules with LCDd's User as OWNER";
    tell_(lcdd::warning, message.c_str());
}

bool BoardPresence::start(Clock::time_point now) {
    if (discover(now)) {
        return true;
    }
    if (!told_busy_.empty()) {
        return false;
    }
    char message[160];
    std::snprintf(message, sizeof message,
                  "morvel: no USB-IO board at row %d yet; the panel comes up within a second of its arrival", board_);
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
    told_unopenable_.clear();
    char message[160];
    std::snprintf(message, sizeof message, "morvel: USB-IO board at row %d found; showing the current screen", board_);
    tell_(lcdd::notice, message);
    return true;
}

void BoardPresence::lose() {
    if (!present_) {
        return;
    }
    present_ = false;
    lock_.release();
    tell_(lcdd::warning, "morvel: lost the USB-IO board; looking for it once a second");
}

bool BoardPresence::answers(Clock::time_point now) {
    if (!present_) {
        return false;
    }
    if (now - last_question_ < retry_interval) {
        return true;
    }
    last_question_ = now;
    // A read of port 0: one request, one reply, nothing changed on the board.
    std::int32_t value = 0;
    if (uio_inp(&value, 0, 0, 0) != 0) {
        lose();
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
