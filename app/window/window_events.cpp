#include "window_events.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "controls.h"
#include "local_clock.h"
#include "panel_bus.h"
#include "panel_script.h"
#include "window_gdi.h"

namespace morvel::window {

namespace {

constexpr UINT_PTR greeting_timer = 0;
constexpr UINT greeting_delay_ms = 100;

// Set by WM_CREATE and never cleared: the window is destroyed only at the end.
HWND main_window = nullptr;

// The window's panel, on the board the library selected at its start (it never selects
// one), with the exact waits of its sequences. Nothing sent yet when the window is made.
constinit panel::PanelBus panel_bus;

// Each field is read when its line is due, into a zero-filled block one byte longer than
// its text: when the read fails and leaves it alone, the line stays blank, and so it does
// when there is no memory for the block.
class FieldLines final : public panel_script::LineSource {
public:
    panel::PanelText line_text(std::int16_t line) override {
        const HWND field = GetDlgItem(main_window, line == 0 ? control_id::line_0_field : control_id::line_1_field);
        const int length = GetWindowTextLengthA(field);
        const auto size = static_cast<std::size_t>(length) + 1;
        text_.reset(static_cast<char*>(std::calloc(size, 1)));
        if (!text_) {
            return {};
        }
        GetWindowTextA(field, text_.get(), length + 1);
        return {text_.get(), size};
    }

private:
    struct Free {
        void operator()(char* block) const { std::free(block); }
    };
    std::unique_ptr<char, Free> text_;
};

}  // namespace

void on_window_created(HWND window) {
    main_window = window;
    create_controls(window, window_gdi::dialog_font());
    panel_script::start(panel_bus);
    SetTimer(main_window, greeting_timer, greeting_delay_ms, nullptr);
}

void on_greeting_timer() {
    KillTimer(main_window, greeting_timer);
    panel_script::greet(panel_bus);
}

void on_show_fields_clicked() {
    FieldLines fields;
    panel_script::show_lines(panel_bus, fields);
}

void on_show_clock_clicked() {
    clock::LocalClockLines clock;
    panel_script::show_lines(panel_bus, clock);
}

// The farewell, then what the window's life held: its font and brush, and the loop.
void on_window_destroyed() {
    panel_script::shut_down(panel_bus);
    window_gdi::release();
    PostQuitMessage(0);
}

}  // namespace morvel::window
