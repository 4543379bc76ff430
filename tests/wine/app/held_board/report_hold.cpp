/*
 * Counts the board's reports and blocks the reporting call on a named event when the chosen count
 * comes up; the setting is parsed once and kept.
 */
#include "report_hold.h"

#include <windows.h>

#include <cstdlib>

namespace held_board {
namespace {

constexpr DWORD longest_hold_ms = 60000;

}  // namespace

void ReportHold::after_report() {
    if (!read_) {
        read_ = true;
        char text[MAX_PATH];
        const DWORD length = GetEnvironmentVariableA("TESSEL_VIRTUAL_HOLD", text, sizeof text);
        if (length != 0 && length < sizeof text) {
            char* rest = nullptr;
            hold_at_ = std::strtoull(text, &rest, 10);
            event_name_ = rest != nullptr && *rest == ' ' ? rest + 1 : "";
            if (event_name_.empty()) {
                hold_at_ = 0;
            }
        }
    }
    // Counting starts at 1, so a hold_at_ of 0 matches no report; with "9 name" eight calls return
    // here and the ninth waits.
    if (++reports_ != hold_at_) {
        return;
    }
    HANDLE event = OpenEventA(SYNCHRONIZE, FALSE, event_name_.c_str());
    if (event != nullptr) {
        WaitForSingleObject(event, longest_hold_ms);
        CloseHandle(event);
    }
}

}  // namespace held_board
