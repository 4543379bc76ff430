// A fixed number of each transfer over the do-nothing platform, for counting instructions
// under callgrind: bench/instructions runs it with the count collected inside one export.
#include <cstdlib>

#include "null_platform.h"
#include "tessel.h"

int main(int argc, char** argv) {
    const int calls = argc > 1 ? std::atoi(argv[1]) : 1000;
    bench::null_platform_list(1);
    uio_find(0, 0, 0, 0);
    std::int32_t value = 0;
    for (int call = 0; call < calls; ++call) {
        uio_out(1, call & 0xFF, 0, 0);
        uio_inp(&value, 0, 0, 0);
    }
    return value == 0x5A ? 0 : 1;
}
