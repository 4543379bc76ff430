// How the listing takes one member of the seam's walk, in its own walk and in the one it
// shares with the library's discovery.
#pragma once

#include <cstdint>

#include "board_list.h"
#include "hid_platform.h"

namespace morvel::board_list {

// Fills row for the member at index, open as handle, whose ids are a supported pair:
// lengths 0 when its capabilities cannot be read.
void describe_member(tessel::platform::InterfaceWalk* walk, std::uint32_t index, tessel::platform::DeviceHandle handle,
                     const tessel::platform::DeviceIds& ids, ListedBoard& row);

// Keeps the member at index, which did not open, as the obstacle when it is a supported
// board and says more than the one kept.
void note_unopened(tessel::platform::InterfaceWalk* walk, std::uint32_t index, tessel::platform::Member member,
                   Obstacle& obstacle);

}  // namespace morvel::board_list
