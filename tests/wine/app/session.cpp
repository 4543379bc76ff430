/*
 * Supplies the greeting expected on the panel, and the Session helpers that poll the board's trace
 * and exchange text with the program's fields.
 */
#include "session.h"

#include <chrono>

#include "wait_until.h"

namespace morvel_test {

const std::string greeting_line_0 = "ﾊﾝﾖｳUSB-IO + LCD";
const std::string greeting_line_1 = "MORVEL   by TIRO";

std::vector<std::uint8_t> panel_bytes_of(std::initializer_list<std::string_view> pieces) {
    std::string joined;
    for (const std::string_view piece : pieces) {
        joined += piece;
    }
    return std::vector<std::uint8_t>(joined.begin(), joined.end());
}

std::vector<std::uint8_t> greeting_panel_bytes() {
    // The four escaped bytes are the half-width katakana of greeting_line_0; with the 12 ASCII
    // characters they fill the 16 columns.
    return panel_bytes_of({"\x80", "\xCA\xDD\xD6\xB3USB-IO + LCD", "\xC0", greeting_line_1});
}

bool Session::wait_for_reports(std::size_t count) const {
    return wait_until([&] { return report_count() >= count; });
}

bool Session::no_reports_after(std::size_t count) const {
    // Success takes the full 300 ms; a late report ends the wait early.
    return !wait_until([&] { return report_count() > count; }, std::chrono::milliseconds(300));
}

void Session::set_field(int id, const std::string& cp932_text) const {
    SendMessageA(run.control(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(cp932_text.c_str()));
}

std::string Session::field_text(int id) const {
    const HWND field = run.control(id);
    // One extra byte holds the terminator: "2nd line" needs 9, and the resize below cuts back to
    // 8.
    std::string text(static_cast<std::size_t>(SendMessageA(field, WM_GETTEXTLENGTH, 0, 0)) + 1, '\0');
    const LRESULT length = SendMessageA(field, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

}  // namespace morvel_test
