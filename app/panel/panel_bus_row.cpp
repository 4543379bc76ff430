// The one step of the bus that selects a board: apart from the rest of the bus, because
// the window, which never selects one, must not import uio_seldev (a PE import stays even
// when the linker drops the code that made it).
#include "panel_bus.h"
#include "tessel.h"

namespace morvel::panel {

void PanelBus::select_row() const {
    if (has_row_) {
        uio_seldev(row_, 0, 0, 0);
    }
}

}  // namespace morvel::panel
