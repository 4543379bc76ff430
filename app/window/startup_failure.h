// Without a window the message loop would wait for ever: say so and end instead.
#pragma once

[[noreturn]] void fail_start_up(const char* message, unsigned exit_code);
