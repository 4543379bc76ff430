#include "unopenable_board.h"

namespace morvel::board_list {

Sentence unopenable_board(const Obstacle& obstacle, std::string_view refused_advice) {
    Sentence sentence;
    switch (obstacle.why) {
    case Unopened::refused:
        sentence.append("a USB-IO board is attached at ", obstacle.path_text(), " but this user may not open it: ",
                        refused_advice);
        break;
    case Unopened::unusable:
        sentence.append("a USB-IO board is attached at ", obstacle.path_text(), " but cannot be used: ",
                        std::string_view(obstacle.problem));
        break;
    case Unopened::none:
    case Unopened::gone:
        break;
    }
    return sentence;
}

}  // namespace morvel::board_list
