// Why no board was found, when the system can tell: a supported board that is attached
// but that this user may not open, or whose reports the library cannot carry.
#pragma once

#include <string_view>

namespace morvel {

// A sentence naming the board's node and what stands in the way (the udev rule, by its
// installed path, or what is wrong with the board's report descriptor), or "" when there
// is no such board. Valid until the next call.
std::string_view unopenable_board_hint();

}  // namespace morvel
