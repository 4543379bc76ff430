// The words for a board that is not there, cannot be used or failed a write, the same in
// morvel-lcd and in LCDd's log.
#pragma once

#include <string_view>

#include "board_list.h"
#include "bounded_text.h"
#include "panel_bus.h"

namespace morvel::board_list {

inline constexpr std::string_view no_board_found = "no USB-IO board found";

using Sentence = BoundedText<path_capacity + 320>;

// What stands in the way of the obstacle's board, for a person; empty when there is nothing
// to tell (no obstacle, or a board that is gone). A refused board's sentence ends with
// refused_advice, what would let this user open it.
Sentence unopenable_board(const Obstacle& obstacle, std::string_view refused_advice);

// "a write to the board failed", with the system's reason in brackets when it gave one
// ("a write to the board failed (No such device)"): what morvel-lcd, its feed and LCDd's
// log say before their own words.
BoundedText<160> write_failed(const panel::WriteFailure& failure);

}  // namespace morvel::board_list
