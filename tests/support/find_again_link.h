// A panel's link to its board through the library's own table: each reconnect runs the
// library's discovery again, and is counted.
#pragma once

#include "panel_display.h"
#include "tessel.h"

namespace test_support {

class FindAgainLink final : public morvel::panel::BoardLink {
public:
    bool reconnect(morvel::panel::PanelBus&) override {
        ++calls;
        return uio_find(0, 0, 0, 0) == 0;
    }

    int calls = 0;
};

}  // namespace test_support
