/*
 * Sends one panel's reports and keeps the first failure, which on a stopping bus turns away later
 * ones until it is forgotten.
 */
#include "panel_bus.h"

#include "panel_wait.h"
#include "tessel.h"

namespace morvel::panel {

bool PanelBus::out(std::int32_t port, std::int32_t value, std::int32_t extended) {
    if (failure_.happened && on_failure_ == OnFailure::stop) {
        control_image = no_control_image;  // a transfer may have just set the image it did not send
        return false;
    }
    // Cleared first, so a reason left by an earlier call is not taken for this one's.
    clear_system_error();
    const std::int32_t result = uio_out(port, value, extended, 0);
    if (result == 0) {
        return true;
    }
    if (!failure_.happened) {
        failure_ = {true, result, last_system_error()};
    }
    if (on_failure_ == OnFailure::stop) {
        control_image = no_control_image;
    }
    return false;
}

void PanelBus::wait_ms(std::uint32_t milliseconds) const {
    // Unqualified, the call would find this member and recurse; a multiplier of 3 makes 2 ms into
    // 6.
    panel::wait_ms(milliseconds * static_cast<std::uint32_t>(delay_mult_));
}

void PanelBus::settle_after_clear() const {
    if (settling_ == Settling::after_clear) {
        wait_ms(clear_settle_ms);
    }
}

}  // namespace morvel::panel
