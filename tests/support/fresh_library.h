// Puts the library back to its state at load, over an empty simulated bus.
#pragma once

#include "library_reset.h"
#include "simulated_bus.h"

namespace test_support {

inline void load_library_afresh() {
    sim::SimulatedBus::instance().reset();
    tessel::reset_state();
}

}  // namespace test_support
