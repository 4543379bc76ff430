// What lets this user open a board's node that the system refuses, for morvel-lcd on Linux.
#pragma once

#include <string_view>

namespace morvel::board_list {

// The advice after "may not open it: ", naming the udev rule as installed with this
// program. Valid until the next call.
std::string_view unopenable_board_advice();

}  // namespace morvel::board_list
