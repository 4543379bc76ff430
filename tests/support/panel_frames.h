// Frames as they reached a panel: the reports of a run played one by one into a freshly
// powered emulated board, and the report after which each expected frame stood whole in
// the controller's memory. Lines live where a panel of that size keeps them: line 1 at
// 0x40, lines 2 and 3 after lines 0 and 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "trace_player.h"
#include "usbio_board.h"

namespace test_support {

struct PanelSize {
    int columns = 16;
    int lines = 2;
};

// The codes of one line of the panel, read from the controller's memory.
inline std::string line_codes(const sim::UsbIoBoard& board, PanelSize size, int line) {
    std::string codes;
    const int base = (line % 2) * 0x40 + (line / 2) * size.columns;
    for (int column = 0; column < size.columns; ++column) {
        const int address = base + column;
        codes += static_cast<char>(board.panel().ddram()[static_cast<std::size_t>(address < 0x40 ? address
                                                                                                 : address - 0x40 + 40)]);
    }
    return codes;
}

// A frame: each line's codes, padded with blanks to the width.
using Frame = std::vector<std::string>;

inline Frame padded_frame(Frame frame, PanelSize size) {
    frame.resize(static_cast<std::size_t>(size.lines));
    for (std::string& line : frame) {
        line.resize(static_cast<std::size_t>(size.columns), ' ');
    }
    return frame;
}

// For each frame in order, the number of reports played when it first stood whole, after
// the one before it; 0 for a frame that never did (and the search goes on from there).
inline std::vector<std::size_t> frame_positions(const std::vector<std::vector<std::uint8_t>>& reports,
                                                const std::vector<Frame>& frames, PanelSize size) {
    sim::UsbIoBoard board;
    std::vector<std::size_t> positions(frames.size(), 0);
    std::size_t next = 0;
    const auto shows = [&](const Frame& frame) {
        const Frame wanted = padded_frame(frame, size);
        for (int line = 0; line < size.lines; ++line) {
            if (line_codes(board, size, line) != wanted[static_cast<std::size_t>(line)]) {
                return false;
            }
        }
        return true;
    };
    for (std::size_t played = 0; played < reports.size() && next < frames.size(); ++played) {
        sim::play_report(board, reports[played]);
        while (next < frames.size() && shows(frames[next])) {
            positions[next++] = played + 1;
        }
    }
    return positions;
}

}  // namespace test_support
