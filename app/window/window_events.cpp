// The main window's handlers, one per event it answers, and the four controls WM_CREATE
// makes.
#include "main_window.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "local_clock.h"
#include "panel_bus.h"
#include "panel_script.h"
#include "texts.h"
#include "window_gdi.h"

namespace morvel::window {

namespace {

struct ControlLayout {
    int id;
    const char* class_name;
    const char* text;
    DWORD ex_style;
    int x, y, width, height;
};

// No ES_AUTOHSCROLL, so a field accepts only what fits its width; no WS_TABSTOP anywhere.
constexpr DWORD control_style = WS_CHILD | WS_VISIBLE;

constexpr ControlLayout controls[] = {
    {control_id::line_0_field, "EDIT", "", WS_EX_CLIENTEDGE, 19, 14, 155, 23},
    {control_id::line_1_field, "EDIT", "", WS_EX_CLIENTEDGE, 19, 40, 155, 23},
    {control_id::show_fields_button, "BUTTON", texts::show_fields_button, 0, 179, 13, 78, 52},
    {control_id::show_clock_button, "BUTTON", texts::show_clock_button, 0, 264, 12, 61, 53},
};

void create_control(HWND parent, HFONT font, const ControlLayout& layout) {
    CreateWindowExA(layout.ex_style, layout.class_name, layout.text, control_style, layout.x, layout.y, layout.width,
                    layout.height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(layout.id)), program_instance(),
                    nullptr);
    // lParam 0: no redraw, the window is not shown yet.
    SendMessageA(GetDlgItem(parent, layout.id), WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
}

// The controls in the order of their ids, each with the dialog font.
void create_controls(HWND parent, HFONT font) {
    for (const ControlLayout& layout : controls) {
        create_control(parent, font, layout);
    }
}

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
