/*
 * Sends board writes to the library and remembers a failure: a later good write does not clear it,
 * only forgetting does.
 */
#include "panel_outlet.h"

#include "tessel.h"

namespace {

bool write_failed = false;

}  // namespace

void panel_out(std::int32_t port, std::int32_t value, std::int32_t extended) {
    if (uio_out(port, value, extended, 0) != 0) {
        write_failed = true;
    }
}

bool panel_write_failed() {
    return write_failed;
}

void forget_panel_write_failure() {
    write_failed = false;
}
