#include "virtual_board.h"

#include <memory>

#include "report_trace.h"
#include "simulated_bus.h"

namespace sim::virtual_board {
namespace {

// The far side of the one interface: every report is traced as it arrives.
class VirtualBoard : public ReportEndpoint {
public:
    void receive_output_report(std::span<const std::uint8_t> report) override {
        trace_.record(report);
        // Nothing in the DLL reads the bus's step record: keep it from growing with
        // every report of a long session.
        SimulatedBus::instance().clear_steps();
    }
    std::optional<std::vector<std::uint8_t>> next_input_report() override { return std::nullopt; }

private:
    ReportTrace trace_;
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
