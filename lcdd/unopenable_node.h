// Why the board is not found, when the system can tell: a supported board is attached but
// its node will not open for LCDd's user (after a re-plug, without the rule for that user).
#pragma once

#include <string>

namespace morvel::lcdd {

// The node of the first such board, or "" when there is none.
std::string unopenable_node();

}  // namespace morvel::lcdd
