// The panel sequences of the program's events, over the driver and one panel's bus. The window and the
// command-line tool run these and write nothing else to the panel.
#pragma once

#include <cstdint>

#include "panel_driver.h"

namespace morvel::panel_script {

using panel::PanelBus;
using panel::PanelText;

// Gives the text of a panel line when that line is due, so a field is read, or the clock
// looked at, only after the line before it is on the panel. The text may end in zero
// bytes: the driver sends what comes before the first one. It stays valid until the next
// call, so a source can hand out a buffer of its own.
class LineSource {
public:
    virtual PanelText line_text(std::int16_t line) = 0;

protected:
    ~LineSource() = default;
};

// The initialisation with the auxiliary line raised, then the idle write with it low.
void start(PanelBus& bus);
// Both full lines, without a clear.
void greet(PanelBus& bus);
// A clear, then line 0 and line 1 from the source, each at column 0.
void show_lines(PanelBus& bus, LineSource& source);
// The idle write with the auxiliary line raised, a clear and the farewell on line 0.
// The auxiliary line stays raised.
void shut_down(PanelBus& bus);

}  // namespace morvel::panel_script
