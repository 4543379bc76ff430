// The panel's failed writes without a system reason: Windows, where tessel.dll's calls stay
// as they are and the last error is not cleared before a transfer (it would add an import),
// the simulated bus and the benchmarks' do-nothing platform.
#include "panel_wait.h"

void morvel::panel::clear_system_error() {}

int morvel::panel::last_system_error() {
    return 0;
}

const char* morvel::panel::system_error_text(int) {
    return "";
}
