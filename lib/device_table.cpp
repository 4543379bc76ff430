#include "device_table.h"

namespace tessel {

constinit LibraryState state{};

}  // namespace tessel
