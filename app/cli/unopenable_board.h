// Why no board was found, when the system can tell: a supported board that is attached
// but that this user may not open.
#pragma once

#include <string_view>

// A sentence naming the board's node and the udev rule, or "" when there is no such board.
// Valid until the next call.
std::string_view unopenable_board_hint();
