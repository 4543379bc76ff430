/*
 * Passes each board write to the library and drops its result.
 */
#include "panel_outlet.h"

#include "tessel.h"

void panel_out(std::int32_t port, std::int32_t value, std::int32_t extended) {
    uio_out(port, value, extended, 0);
}
