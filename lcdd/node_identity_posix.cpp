/*
 * Asks stat for the path's device and inode without opening it; any failure gives an unknown
 * identity.
 */
#include "node_identity.h"

#include <sys/stat.h>

namespace morvel::lcdd {

NodeIdentity identify_node(const char* path) {
    struct stat status {};
    if (::stat(path, &status) != 0) {
        return {};
    }
    return {true, static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

}  // namespace morvel::lcdd
