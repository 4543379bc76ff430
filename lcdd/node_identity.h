// Which node a path names now, to tell the node a board was taken at from one made since
// at the same path (a board plugged back in can get its old number).
#pragma once

#include <cstdint>

namespace morvel::lcdd {

struct NodeIdentity {
    bool known = false;
    std::uint64_t device = 0;  // the file system's
    std::uint64_t inode = 0;

    bool operator==(const NodeIdentity&) const = default;
};

// The node at path; unknown when there is none. Never waits on the device behind it.
NodeIdentity identify_node(const char* path);

}  // namespace morvel::lcdd
