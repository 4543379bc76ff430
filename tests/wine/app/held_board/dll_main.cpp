// The virtual board's tessel.dll with the hold channel, for the tests that stop morvel.exe
// inside a chosen report. Otherwise the board is the virtual board's own.
#include <windows.h>

#include "report_hold.h"
#include "virtual_board.h"

namespace {

held_board::ReportHold hold;

void after_report() {
    hold.after_report();
}

}  // namespace

// As the virtual board's: only the hook is set under the loader lock.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
        sim::virtual_board::install(after_report);
    }
    return TRUE;
}
