// The main window's two edit fields and two push buttons.
#pragma once

#include <windows.h>

namespace control_id {
inline constexpr int line_0_field = 1000;
inline constexpr int line_1_field = 1001;
inline constexpr int show_fields_button = 1002;
inline constexpr int show_clock_button = 1003;
}  // namespace control_id

// Creates the controls in the order of their ids, each with the dialog font.
void create_controls(HWND parent);
