// A freshly loaded library over an empty simulated bus, for every test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fresh_library.h"
#include "library_state.h"
#include "simulated_bus.h"
#include "tessel.h"

namespace tessel_test {

// Supplies the interface setups that library tests plug in, and a base class whose static helpers
// turn the steps recorded by the single SimulatedBus instance into plain lists. SetUp runs before
// each test, and some tests call it again inside a loop to start over, so it has to stay
// repeatable.
inline const sim::InterfaceSetup board_a{.vendor_id = 0x0BFE, .product_id = 0x1003};
inline const sim::InterfaceSetup board_b{.vendor_id = 0x12ED, .product_id = 0x1003};
inline const sim::InterfaceSetup board_c{.vendor_id = 0x1352, .product_id = 0x0100};
inline const sim::InterfaceSetup foreign{.vendor_id = 0x845E, .product_id = 0x0001};

class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::load_library_afresh();
    }

    static sim::SimulatedBus& bus() { return sim::SimulatedBus::instance(); }

    // Failed attempts are recorded as open steps too, so only those marked ok count; the ids keep
    // the order of opening.
    static std::vector<int> opened_interfaces() {
        std::vector<int> ids;
        for (const sim::Step& step : bus().steps_of(sim::Step::Kind::open)) {
            if (step.ok) {
                ids.push_back(step.interface_id);
            }
        }
        return ids;
    }

    // The kinds of the steps recorded so far, in order.
    static std::vector<sim::Step::Kind> step_kinds() {
        std::vector<sim::Step::Kind> kinds;
        for (const sim::Step& step : bus().steps()) {
            kinds.push_back(step.kind);
        }
        return kinds;
    }

    // Takes every recorded close without looking at its ok flag.
    static std::vector<int> closed_interfaces() {
        std::vector<int> ids;
        for (const sim::Step& step : bus().steps_of(sim::Step::Kind::close)) {
            ids.push_back(step.interface_id);
        }
        return ids;
    }
};

}  // namespace tessel_test
