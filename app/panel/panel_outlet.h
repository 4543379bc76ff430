// Where the driver's board writes go: the library's uio_out, one report each. The driver
// looks at no result. The program's outlet passes the writes on and nothing more; the
// checked outlet, used by morvel-lcd and the panel display, also notes a failed write.
#pragma once

#include <cstdint>

void panel_out(std::int32_t port, std::int32_t value, std::int32_t extended);

// The checked outlet's note: whether a write failed since it was last forgotten.
bool panel_write_failed();
void forget_panel_write_failure();
