// What the virtual board's window shows, read back from its device context, panel bytes
// sent as morvel sends them, and a wait for what the window comes to show.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "panel_picture_layout.h"

namespace virtual_test {

struct Capture {
    int width = sim::render::width;
    int height = sim::render::height;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, rows top first
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
    // The centre pixel of a dot of a cell.
    std::uint32_t dot(int line, int column, int row, int dot_column) const {
        return at(sim::render::dot_x(column, dot_column) + 1, sim::render::dot_y(line, row) + 1);
    }
};

// The 16x2 picture's area of the window's client area.
Capture capture(HWND window);

// The control image on port 1, then the byte with code 3.
void instruction(std::uint8_t value);
void character(std::uint8_t code);

// Calls between() until done() holds; false if it did not within 20 seconds.
template <typename Condition, typename Between>
bool wait_until(Condition done, Between between) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > 20000) {
            return false;
        }
        between();
    }
    return true;
}

}  // namespace virtual_test
