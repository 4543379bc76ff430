// Puts the library back to its state at load, over an empty simulated bus that records
// its steps.
#pragma once

#include "library_reset.h"
#include "simulated_bus.h"

namespace test_support {

inline void load_library_afresh() {
    sim::SimulatedBus::instance().reset();
    sim::SimulatedBus::instance().record_steps();
    tessel::reset_state();
}

}  // namespace test_support
