// The panel driver's wait, recorded on the simulated bus in order with the reports, and
// the bus's clock, which those waits move on.
#include "panel_wait.h"
#include "simulated_bus.h"

// The simulated bus fails without a system reason.
void morvel::panel::clear_system_error() {}

int morvel::panel::last_system_error() {
    return 0;
}

const char* morvel::panel::system_error_text(int) {
    return "";
}

void morvel::panel::wait_ms(std::uint32_t milliseconds) {
    sim::SimulatedBus::instance().record_wait(milliseconds);
}

std::uint64_t morvel::panel::clock_ms() {
    return sim::SimulatedBus::instance().clock_ms();
}
