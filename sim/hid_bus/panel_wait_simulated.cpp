// The panel driver's wait, recorded on the simulated bus in order with the reports, and
// the bus's clock, which those waits move on.
#include "panel_wait.h"
#include "simulated_bus.h"

void morvel::panel::wait_ms(std::uint32_t milliseconds) {
    sim::SimulatedBus::instance().record_wait(milliseconds);
}

std::uint64_t morvel::panel::clock_ms() {
    return sim::SimulatedBus::instance().clock_ms();
}
