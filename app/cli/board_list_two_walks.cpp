// The boards from two walks, for a program over a library it cannot see into: this
// system's listing through the backend compiled in, then the library's own discovery.
#include "board_list.h"

namespace morvel::board_list {

void find_in_two_walks(Boards& boards) {
    find_boards(list_supported_boards, boards);
}

}  // namespace morvel::board_list
