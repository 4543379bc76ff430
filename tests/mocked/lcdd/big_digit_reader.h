// Reads big digits off the emulated panel's dots, as a person would: each digit three
// cells wide and as high as the panel, known by which of its seven segments are lit; a
// colon one cell wide, two dots in the middle of the cell, one in each half of the panel.
#pragma once

#include <string>

#include "lcdd_frames.h"

namespace lcdd_test {

// The clock the panel shows, "HH:MM" or "HH:MM:SS" (a digit read as '?'), from the pairs of
// digits beside each colon; "" without a colon.
std::string read_big_clock(const PanelFrame& frame);

}  // namespace lcdd_test
