// What each of LCDd's icons looks like, told from a cell's dots and its code: a plain
// description of the shape its name promises, apart from how the module draws it.
#pragma once

#include <cstdint>
#include <string>

#include "character_rom.h"

namespace lcdd_test {

// "" when the cell (its code, and the dots it shows) looks like the icon LCDd names
// `name` ("ARROW_UP"...), else what is wrong.
std::string icon_shape_problem(const std::string& name, std::uint8_t code, const sim::Glyph& dots);

// Every icon LCDd 0.5.9 knows, by its protocol name.
inline constexpr const char* lcdd_icon_names[] = {
    "BLOCK_FILLED", "HEART_OPEN", "HEART_FILLED", "ARROW_UP", "ARROW_DOWN", "ARROW_LEFT",
    "ARROW_RIGHT", "CHECKBOX_OFF", "CHECKBOX_ON", "CHECKBOX_GRAY", "ELLIPSIS",
};

}  // namespace lcdd_test
