#include "library_state.h"

namespace tessel {

constinit LibraryState state{};

}  // namespace tessel
