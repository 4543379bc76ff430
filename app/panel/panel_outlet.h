// Where the driver's board writes go: the library's uio_out, one report each. The driver
// looks at no result. The program's outlet passes the writes on and nothing more; the
// command-line tool's outlet also notes a failed write, so it can say so in its exit code.
#pragma once

#include <cstdint>

void panel_out(std::int32_t port, std::int32_t value, std::int32_t extended);
