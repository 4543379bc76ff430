#include "display_actions.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "app_globals.h"
#include "controls.h"
#include "local_clock.h"
#include "panel_script.h"

namespace {

constexpr UINT_PTR greeting_timer = 0;
constexpr UINT greeting_delay_ms = 100;

// Each field is read when its line is due, into a zero-filled block one byte longer than
// its text: when the read fails and leaves it alone, the line stays blank, and so it does
// when there is no memory for the block.
class FieldLines final : public panel_script::LineSource {
public:
    PanelText line_text(std::int16_t line) override {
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
