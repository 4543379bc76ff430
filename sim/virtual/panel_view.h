// The virtual board's window: the panel as the glass shows it, in a small top-level
// window of the thread that first used the board, so that thread's message loop runs it.
#pragma once

#include "panel_raster.h"

namespace sim::virtual_board {

class PanelView {
public:
    // Makes the window on the first call, without taking the focus; later calls redraw
    // it when the state changed.
    void show(const render::PanelState& state);

private:
    void* window_ = nullptr;
    bool placed_ = false;
};

}  // namespace sim::virtual_board
