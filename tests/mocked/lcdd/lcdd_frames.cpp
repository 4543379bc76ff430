/*
 * Gives two views of a screen that can be compared: character codes copied cell by cell from the
 * emulated controller's memory, and lines cut from the text driver's printed output. Both depend
 * on the geometry passed in, which sets the cell addresses in one and the exact byte length of a
 * frame in the other.
 */
#include "lcdd_frames.h"

using namespace morvel;

namespace lcdd_test {

std::string PanelFrame::line(int line) const {
    std::string text;
    for (int column = 0; column < geometry.columns; ++column) {
        const std::uint8_t shown = code(column, line);
        text += shown < 0x08 ? '*' : static_cast<char>(shown);
    }
    return text;
}

PanelFrame panel_frame(const sim::Hd44780& panel, panel::Geometry geometry) {
    PanelFrame frame{geometry, {}, panel.cgram(), panel.display_on()};
    for (int line = 0; line < geometry.lines; ++line) {
        for (int column = 0; column < geometry.columns; ++column) {
            // Display memory in two-line mode: 0x00-0x27, then 0x40-0x67 after it.
            const std::uint8_t address = panel::cell_address(geometry, column, line);
            // Closes the gap between the two address ranges: 0x27 is index 39, 0x40 is index 40
            // and 0x43 is index 43.
            const std::size_t index = address < 0x40 ? address : 40u + (address - 0x40u);
            frame.codes.push_back(panel.ddram()[index]);
        }
    }
    return frame;
}

std::optional<std::vector<std::string>> last_text_frame(const std::string& output, panel::Geometry geometry) {
    std::string border(static_cast<std::size_t>(geometry.columns) + 2, '-');
    border.front() = '+';
    border.back() = '+';
    border += '\n';
    const std::size_t line_bytes = static_cast<std::size_t>(geometry.columns) + 3;  // |...|\n
    // For 16x2 a border and a line are 19 bytes each, so a frame is 2 * 19 + 2 * 19 = 76 bytes.
    const std::size_t frame_bytes = 2 * border.size() + static_cast<std::size_t>(geometry.lines) * line_bytes;
    // The last border that ends a whole frame.
    for (std::size_t end = output.rfind(border); end != std::string::npos && end >= frame_bytes - border.size();
         end = end == 0 ? std::string::npos : output.rfind(border, end - 1)) {
        const std::size_t start = end + border.size() - frame_bytes;
        if (output.compare(start, border.size(), border) != 0) {
            continue;
        }
        std::vector<std::string> lines;
        for (int line = 0; line < geometry.lines; ++line) {
            const std::size_t at = start + border.size() + static_cast<std::size_t>(line) * line_bytes;
            // The bars and the newline are checked at fixed offsets, so a '|' among the shown
            // characters does no harm. Clearing the lines marks this candidate as failed, and the
            // search moves on.
            if (output[at] != '|' || output[at + line_bytes - 2] != '|' || output[at + line_bytes - 1] != '\n') {
                lines.clear();
                break;
            }
            lines.push_back(output.substr(at + 1, static_cast<std::size_t>(geometry.columns)));
        }
        if (!lines.empty()) {
            return lines;
        }
    }
    return std::nullopt;
}

}  // namespace lcdd_test
