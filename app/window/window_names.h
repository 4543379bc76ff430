// What other programs find the window by: its class name and the ids of its controls.
#pragma once

namespace morvel::window {

inline constexpr char main_window_class_name[] = "NORMAL0";

namespace control_id {
inline constexpr int line_0_field = 1000;
inline constexpr int line_1_field = 1001;
inline constexpr int show_fields_button = 1002;
inline constexpr int show_clock_button = 1003;
}  // namespace control_id

}  // namespace morvel::window
