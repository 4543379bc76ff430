#include "board_list.h"

namespace morvel::board_list {

void ListedBoard::set_path(std::string_view text) {
    path_length = 0;
    if (text.size() >= path_capacity) {
        return;
    }
    for (const char c : text) {
        path[path_length++] = c;
    }
    path[path_length] = '\0';
}

}  // namespace morvel::board_list
