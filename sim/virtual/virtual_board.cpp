#include "virtual_board.h"

#include <windows.h>

#include <charconv>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>

#include "panel_geometry.h"
#include "panel_raster.h"
#include "panel_view.h"
#include "report_trace.h"
#include "simulated_bus.h"
#include "usbio_board.h"

namespace sim::virtual_board {
namespace {

// For testing one's own programs against a board that goes away (the README tells of it):
// TESSEL_VIRTUAL_UNPLUG=N pulls the board out once it has taken N reports;
// N,M plugs it back after M more reports were tried while it was gone. Its old handle
// stays dead, as a re-plugged device's does: only a new discovery reaches it again. It
// comes back powered up afresh, as a real board does: ports 0, the panel not started.
struct UnplugPlan {
    unsigned long after_reports = 0;
    std::optional<unsigned long> back_after_attempts;
};

std::optional<unsigned long> whole_number(std::string_view text) {
    unsigned long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Anything but "N" or "N,M" in decimal leaves the board plugged.
std::optional<UnplugPlan> unplug_plan() {
    char text[32];
    const DWORD length = GetEnvironmentVariableA("TESSEL_VIRTUAL_UNPLUG", text, sizeof text);
    if (length == 0 || length >= sizeof text) {
        return std::nullopt;
    }
    const std::string_view value(text, length);
    const std::size_t comma = value.find(',');
    const auto after = whole_number(value.substr(0, comma));
    if (!after) {
        return std::nullopt;
    }
    if (comma == std::string_view::npos) {
        return UnplugPlan{*after, std::nullopt};
    }
    const auto back = whole_number(value.substr(comma + 1));
    if (!back) {
        return std::nullopt;
    }
    return UnplugPlan{*after, *back};
}

// What the calling program's standard error takes (a console program's, or one a GUI
// program was given); nothing when it has none.
void tell_standard_error(std::initializer_list<std::string_view> parts) {
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (error == nullptr || error == INVALID_HANDLE_VALUE) {
        return;
    }
    for (const std::string_view part : parts) {
        DWORD written = 0;
        WriteFile(error, part.data(), static_cast<DWORD>(part.size()), &written, nullptr);
    }
}

// TESSEL_VIRTUAL_SIZE=COLUMNSxLINES (such as 20x4) gives the panel another glass; without
// it the panel is 16x2, and with a size that is not one also, told on standard error in
// the words every program uses for a bad size (when `tell`: once a run, not at each re-plug).
void take_glass_size(Hd44780& panel, bool tell) {
    constexpr std::string_view variable = "TESSEL_VIRTUAL_SIZE";
    char text[64];
    const DWORD length = GetEnvironmentVariableA(variable.data(), text, sizeof text);
    if (length == 0) {
        return;
    }
    const std::string_view value = length < sizeof text ? std::string_view(text, length) : "(too long)";
    morvel::panel::Geometry geometry;
    // The size rule is the panel's; the emulated controller keeps its own check.
    if ((length >= sizeof text || !morvel::panel::parse_geometry(value, geometry) ||
         !panel.set_glass(geometry.columns, geometry.lines)) &&
        tell) {
        tell_standard_error({"virtual board: ", variable, "=", value, ": ", morvel::panel::not_a_size, morvel::panel::supported_sizes,
                             "; the panel is 16x2\n"});
    }
}

// The far side of the one interface: every report is traced as it arrives, goes to the
// emulated board, and the window follows the panel.
class VirtualBoard : public ReportEndpoint {
public:
    // Plugged at the first listing: the window comes up then, with the panel as powered on.
    explicit VirtualBoard(AfterReport after_report) : unplug_(unplug_plan()), after_report_(after_report) {
        power_up();
    }

    void plugged_as(SimulatedBus& bus, int id) {
        interface_ = id;
        if (!unplug_) {
            return;
        }
        if (unplug_->after_reports == 0) {
            pull_out(bus);
        }
        bus.set_step_hook([this, &bus](Step::Kind kind) {
            if (kind == Step::Kind::write) {
                tried_while_gone(bus);
            }
        });
    }

    void receive_output_report(std::span<const std::uint8_t> report) override {
        trace_.record(report);
        board_.receive_output_report(report);
        view_.show(render::panel_state(board_.panel()));
        if (unplug_ && ++taken_ == unplug_->after_reports) {
            pull_out(SimulatedBus::instance());
        }
        if (after_report_ != nullptr) {
            after_report_();
        }
    }
    std::optional<std::vector<std::uint8_t>> next_input_report() override { return board_.next_input_report(); }

private:
    void pull_out(SimulatedBus& bus) {
        bus.unplug(interface_);
        gone_ = true;
        if (unplug_->back_after_attempts == 0u) {
            plug_back(bus);
        }
    }
    void tried_while_gone(SimulatedBus& bus) {
        if (gone_ && unplug_->back_after_attempts && ++tried_ == *unplug_->back_after_attempts) {
            plug_back(bus);
        }
    }
    void plug_back(SimulatedBus& bus) {
        power_up();
        bus.plug_back(interface_);
        gone_ = false;
    }
    // The board as the power leaves it: the window shows the panel dark.
    void power_up() {
        board_ = UsbIoBoard();
        take_glass_size(board_.panel(), !powered_before_);
        powered_before_ = true;
        view_.show(render::panel_state(board_.panel()));
    }

    ReportTrace trace_;
    UsbIoBoard board_;
    PanelView view_;
    std::optional<UnplugPlan> unplug_;
    AfterReport after_report_;
    int interface_ = -1;
    unsigned long taken_ = 0;
    unsigned long tried_ = 0;
    bool gone_ = false;
    bool powered_before_ = false;
};

}  // namespace

void install(AfterReport after_report) {
    SimulatedBus::instance().set_population([plugged = false, after_report](SimulatedBus& bus) mutable {
        if (plugged) {
            return;
        }
        plugged = true;
        const auto board = std::make_shared<VirtualBoard>(after_report);
        board->plugged_as(bus, bus.plug({.vendor_id = 0x1352, .product_id = 0x0100, .endpoint = board}));
    });
}

}  // namespace sim::virtual_board
