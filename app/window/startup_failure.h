// Without a window the message loop would wait for ever: say so and end instead.
#pragma once

namespace morvel::window {

[[noreturn]] void fail_start_up(const char* message, unsigned exit_code);

}  // namespace morvel::window
