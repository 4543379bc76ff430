/*
 * Turns the host's parameter text into a DisplayParameters. read_parameters cuts the text into
 * words at the blanks and hands each value to read_board, which stores either a row or a device
 * path and resets the other. The first word that cannot be read ends the work, with its reason in
 * the problem text. A text that is empty or all blanks leaves the defaults: row 0 and no path.
 */
#include "display_parameters.h"

#include "number_text.h"
#include "supported_boards.h"

namespace morvel::smartie {
namespace {

constexpr std::string_view blanks = " \t\r\n";

// The part of text from `from` up to `to` (or its end), without substr, which could throw.
std::string_view part(std::string_view text, std::size_t from, std::size_t to = std::string_view::npos) {
    // npos is larger than any size, so it ends at the text's own end; a start at or past the end
    // gives an empty view.
    const std::size_t end = to < text.size() ? to : text.size();
    return from < end ? std::string_view(text.data() + from, end - from) : std::string_view();
}

// A Windows device path, as the system's listing gives it.
bool is_device_path(std::string_view value) {
    return value.size() > 4 && (part(value, 0, 4) == "\\\\?\\" || part(value, 0, 4) == "\\\\.\\");
}

bool read_board(std::string_view value, DisplayParameters& parameters, ParameterProblem& problem) {
    if (const auto row = number_text::number_of(value, tessel::max_devices - 1)) {
        parameters.row = static_cast<int>(*row);
        parameters.path_length = 0;
        return true;
    }
    if (is_device_path(value) && value.size() < board_list::path_capacity) {
        for (std::size_t i = 0; i < value.size(); ++i) {
            parameters.path[i] = value[i];
        }
        // The length alone marks the path's end: a longer path from an earlier word may leave its
        // tail in the array.
        parameters.path_length = value.size();
        parameters.row = 0;
        return true;
    }
    problem.append("board=", value, " is neither a row from 0 to ", decimal(tessel::max_devices - 1),
                   " nor a device path (\\\\?\\hid#...)");
    return false;
}

}  // namespace

bool read_parameters(std::string_view text, DisplayParameters& parameters, ParameterProblem& problem) {
    // Cleared once, not per word, so the last of several wins: "board=1 board=2" gives row 2.
    parameters = {};
    std::size_t at = text.find_first_not_of(blanks);
    while (at != std::string_view::npos) {
        const std::size_t end = text.find_first_of(blanks, at);
        const std::string_view word = part(text, at, end);
        const std::size_t equals = word.find('=');
        const std::string_view name = part(word, 0, equals);
        if (equals == std::string_view::npos || name != "board") {
            problem.append("cannot read the parameter \"", word, "\"; ", parameters_usage);
            return false;
        }
        // The check above has ruled out npos, so equals + 1 cannot wrap; in "board=2" it is 6,
        // where the value starts.
        if (!read_board(part(word, equals + 1), parameters, problem)) {
            return false;
        }
        at = end == std::string_view::npos ? end : text.find_first_not_of(blanks, end);
    }
    return true;
}

}  // namespace morvel::smartie
