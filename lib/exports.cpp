// The six exports. Nothing below throws, so nothing can cross the boundary.
#include "tessel.h"

#include "discovery.h"
#include "transfers.h"

extern "C" {

// No watcher is passed, so the walk reports nothing; a repeated call first closes the boards the
// last one opened.
int32_t TESSEL_CALL uio_find(int32_t, int32_t, int32_t, int32_t) noexcept {
    return tessel::find_devices();
}

// Three boards in the table give -3; after uio_free it is 0.
int32_t TESSEL_CALL uio_getdevs(int32_t, int32_t, int32_t, int32_t) noexcept {
    return tessel::negated_device_count();
}

// The result is 0 even for an ignored index, which leaves the earlier selection standing.
int32_t TESSEL_CALL uio_seldev(int32_t index, int32_t, int32_t, int32_t) noexcept {
    tessel::select_device(index);
    return 0;
}

int32_t TESSEL_CALL uio_free(int32_t, int32_t, int32_t, int32_t) noexcept {
    tessel::free_devices();
    return 0;
}

int32_t TESSEL_CALL uio_out(int32_t port, int32_t value, int32_t extended, int32_t) noexcept {
    return tessel::write_port(port, value, extended);
}

int32_t TESSEL_CALL uio_inp(int32_t* value_out, int32_t port, int32_t extended, int32_t) noexcept {
    return tessel::read_port(value_out, port, extended);
}

}
