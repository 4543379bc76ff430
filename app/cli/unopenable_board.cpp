/*
 * Builds messages for a person in fixed-capacity text, so whatever passes the capacity is cut off
 * rather than allocated.
 */
#include "unopenable_board.h"

#include "panel_wait.h"

namespace morvel::board_list {

Sentence unopenable_board(const Obstacle& obstacle, std::string_view refused_advice) {
    Sentence sentence;
    switch (obstacle.why) {
    case Unopened::refused:
        // The advice comes last, so it is the part cut short if the sentence overflows.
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

BoundedText<160> write_failed(const panel::WriteFailure& failure) {
    BoundedText<160> words;
    words.append("a write to the board failed");
    const std::string_view reason = panel::system_error_text(failure.system_error);
    if (!reason.empty()) {
        // The fixed words take 27 characters and the brackets 3, so a reason over 130 characters
        // is cut and loses its closing bracket.
        words.append(" (", reason, ")");
    }
    return words;
}

}  // namespace morvel::board_list
