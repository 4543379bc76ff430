#include "virtual_board.h"

#include <memory>

#include "panel_raster.h"
#include "panel_view.h"
#include "report_trace.h"
#include "simulated_bus.h"
#include "usbio_board.h"

namespace sim::virtual_board {
namespace {

// The far side of the one interface: every report is traced as it arrives, goes to the
// emulated board, and the window follows the panel.
class VirtualBoard : public ReportEndpoint {
public:
    // Plugged at the first listing: the window comes up then, with the panel as powered on.
    VirtualBoard() { view_.show(render::panel_state(board_.panel())); }

    void receive_output_report(std::span<const std::uint8_t> report) override {
        trace_.record(report);
        board_.receive_output_report(report);
        view_.show(render::panel_state(board_.panel()));
        // Nothing in the DLL reads the bus's step record: keep it from growing with
        // every report of a long session.
        SimulatedBus::instance().clear_steps();
    }
    std::optional<std::vector<std::uint8_t>> next_input_report() override { return board_.next_input_report(); }

private:
    ReportTrace trace_;
    UsbIoBoard board_;
    PanelView view_;
};

}  // namespace

void install() {
    SimulatedBus::instance().set_population([plugged = false](SimulatedBus& bus) mutable {
        if (plugged) {
            return;
        }
        plugged = true;
        bus.plug({.vendor_id = 0x1352, .product_id = 0x0100, .endpoint = std::make_shared<VirtualBoard>()});
    });
}

}  // namespace sim::virtual_board
