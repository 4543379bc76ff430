// The board behind the virtual tessel.dll: plugged into the simulated bus the first time
// the library lists the HID interfaces, traced, and shown in a window of its own.
#pragma once

namespace sim::virtual_board {

// Called after each report the board has taken, traced and shown.
using AfterReport = void (*)();

// Makes the bus plug the virtual board when it is first listed.
void install(AfterReport after_report = nullptr);

}  // namespace sim::virtual_board
