// Every heap allocation of the process, counted: operator new and the C allocator.
#pragma once

#include <cstdint>

namespace bench {

std::uint64_t heap_allocations();

}  // namespace bench
