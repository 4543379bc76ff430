// The virtual board's window: the panel as the glass shows it, in a small top-level
// window with a thread of its own, so that it shows the panel for any caller, a console
// program without a message loop as well as a window program.
#pragma once

#include "panel_raster.h"

namespace sim::virtual_board {

class PanelView {
public:
    // Makes the window and its thread on the first call, without taking the focus; later
    // calls have it redrawn when the state changed. Called from the caller's threads.
    void show(const render::PanelState& state);

private:
    void* window_ = nullptr;
    bool placed_ = false;
};

}  // namespace sim::virtual_board
