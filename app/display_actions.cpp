#include "display_actions.h"

#include <cstdint>
#include <string>

#include "app_globals.h"
#include "controls.h"
#include "local_clock.h"
#include "panel_script.h"

namespace {

constexpr UINT_PTR greeting_timer = 0;
constexpr UINT greeting_delay_ms = 100;

// Each field is read when its line is due. The buffer starts zero-filled: when the read
// fails and leaves it alone, the line stays blank.
class FieldLines final : public panel_script::LineSource {
public:
    std::string line_text(std::int16_t line) override {
        const HWND field = GetDlgItem(main_window, line == 0 ? control_id::line_0_field : control_id::line_1_field);
        const int length = GetWindowTextLengthA(field);
        std::string buffer(static_cast<std::size_t>(length) + 1, '\0');
        GetWindowTextA(field, buffer.data(), length + 1);
        return buffer;
    }
};

}  // namespace

void panel_start() {
    panel_script::start();
    SetTimer(main_window, greeting_timer, greeting_delay_ms, nullptr);
}

void show_greeting() {
    KillTimer(main_window, greeting_timer);
    panel_script::greet();
}

void show_fields() {
    FieldLines fields;
    panel_script::show_lines(fields);
}

void show_clock() {
    LocalClockLines clock;
    panel_script::show_lines(clock);
}

void shut_down() {
    panel_script::shut_down();
}
