#include "messages.h"
#include "panel_runs.h"
#include "panel_wait.h"

namespace morvel::lcd_tool {
namespace {

constexpr int first_code = 0x10;  // 0x00 to 0x0F are the custom characters, not the ROM's
constexpr int last_code = 0xFF;
constexpr int label_columns = 3;  // "A0 "

// The most codes a row takes beside its label: 16, 8 or 4, so rows start at round codes.
int codes_per_row(int columns) {
    for (const int codes : {16, 8, 4}) {
        if (label_columns + codes <= columns) {
            return codes;
        }
    }
    return 4;
}

}  // namespace

int run_charmap(panel::Display& display, std::uint32_t delay_ms, Output& output) {
    const panel::Geometry geometry = display.geometry();
    const int per_row = codes_per_row(geometry.columns);
    const int per_screen = per_row * geometry.lines;
    for (int first = first_code; first <= last_code; first += per_screen) {
        if (first != first_code) {
            panel::wait_ms(delay_ms);
        }
        display.clear();
        for (int line = 0; line < geometry.lines; ++line) {
            const int row_first = first + line * per_row;
            if (row_first > last_code) {
                break;
            }
            display.write(0, line, hex(static_cast<std::uint32_t>(row_first), 2));
            for (int i = 0; i < per_row && row_first + i <= last_code; ++i) {
                display.put(label_columns + i, line, static_cast<std::uint8_t>(row_first + i));
            }
        }
        if (!display.flush()) {
            return write_error(output, display.bus().failure());
        }
    }
    return shown;
}

}  // namespace morvel::lcd_tool
