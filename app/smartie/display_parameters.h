// The host's parameter text for the display: words separated by blanks, each NAME=VALUE.
//   board=B   the board: a row of the library's, from 0 (default 0), or its device path
//             as `morvel-lcd list` shows it (\\?\hid#...)
// The host keeps the text only for the call, so the path is copied.
#pragma once

#include <cstddef>
#include <string_view>

#include "board_list.h"
#include "bounded_text.h"

namespace morvel::smartie {

inline constexpr std::string_view default_parameters = "board=0";
inline constexpr std::string_view parameters_usage =
    "board=B: the USB-IO board, a row from 0 (default 0) or its device path as morvel-lcd list shows it";

struct DisplayParameters {
    int row = 0;
    char path[board_list::path_capacity] = {};  // empty: the board by its row
    std::size_t path_length = 0;

    std::string_view path_text() const { return {path, path_length}; }
};

using ParameterProblem = BoundedText<200>;

// False, with the problem named, for a word it cannot read.
bool read_parameters(std::string_view text, DisplayParameters& parameters, ParameterProblem& problem);

}  // namespace morvel::smartie
