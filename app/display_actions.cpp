#include "display_actions.h"

#include <cstdint>
#include <string>

#include "app_globals.h"
#include "controls.h"
#include "panel_driver.h"
#include "texts.h"

namespace {

constexpr UINT_PTR greeting_timer = 0;
constexpr UINT greeting_delay_ms = 100;
constexpr int format_buffer_size = 255;

// A zero-filled buffer: when a read or format fails and leaves it alone, the line stays blank.
std::string field_text(int id) {
    const HWND field = GetDlgItem(main_window, id);
    const int length = GetWindowTextLengthA(field);
    std::string buffer(static_cast<std::size_t>(length) + 1, '\0');
    GetWindowTextA(field, buffer.data(), length + 1);
    return buffer;
}

void show_field_on_line(int id, std::int16_t line) {
    const std::string text = field_text(id);
    lcd_locate(0, line);
    lcd_print(text);
}

std::string local_date() {
    std::string buffer(format_buffer_size, '\0');
    GetDateFormatA(LOCALE_SYSTEM_DEFAULT, 0, nullptr, "yyyy/MM/dd ", buffer.data(), format_buffer_size);
    return buffer;
}

std::string local_time() {
    std::string buffer(format_buffer_size, '\0');
    GetTimeFormatA(LOCALE_SYSTEM_DEFAULT, 0, nullptr, "HH:mm:ss", buffer.data(), format_buffer_size);
    return buffer;
}

}  // namespace

void panel_start() {
    aux_line = 1;
    lcd_init();
    aux_line = 0;
    lcd_control_idle();
    SetTimer(main_window, greeting_timer, greeting_delay_ms, nullptr);
}

// No clear: the greeting overwrites both full lines.
void show_greeting() {
    KillTimer(main_window, greeting_timer);
    lcd_locate(0, 0);
    lcd_print(texts::greeting_line_0);
    lcd_locate(0, 1);
    lcd_print(texts::greeting_line_1);
}

// Each field is read only once the line before it has been written.
void show_fields() {
    lcd_clear();
    show_field_on_line(control_id::line_0_field, 0);
    show_field_on_line(control_id::line_1_field, 1);
}

// Date first, then time: two readings of the clock.
void show_clock() {
    lcd_clear();
    const std::string date = local_date();
    lcd_locate(0, 0);
    lcd_print(date);
    const std::string time = local_time();
    lcd_locate(0, 1);
    lcd_print(time);
}

// The clear leaves the address at column 0 of line 0, so the farewell needs no locate.
void shut_down() {
    aux_line = 1;
    lcd_control_idle();
    lcd_clear();
    lcd_print(texts::farewell);
    DeleteObject(dialog_font);
    DeleteObject(background_brush);
    PostQuitMessage(0);
}
