// One panel's bus: what the driver knows of the port-1 control lines, the board row it
// writes to, the last failed write and how long the panel's waits are. Each panel owns its
// own, so two panels on two boards in one process never share a byte of it.
#pragma once

#include <cstdint>

namespace morvel::panel {

// The controller's longest instructions, clear display and return home, take 1.52 ms: the
// panel layer waits this long after one, times the delay multiplier.
inline constexpr std::uint32_t clear_settle_ms = 2;

// No control image sent yet: the next transfer writes port 1.
inline constexpr std::int16_t no_control_image = 256;

// A write that did not reach the board, kept until forgotten.
struct WriteFailure {
    bool happened = false;
    std::int32_t result = 0;  // uio_out's result
    int system_error = 0;     // the system's reason, 0 when it gives none (panel_wait.h)
};

// How long the panel needs to listen: the window's exact waits, or those of the panel
// layer, which also lets the controller finish a clear or return home before the next
// report.
enum class Settling : std::uint8_t { exact, after_clear };

// After a failed write: the window's bus sends the rest of its sequence as it always has;
// the panel layer's stops there, since a board that stalls makes every write wait for the
// system's timeout, and forgets the control image, since a board that went away comes back
// with its port latches cleared.
enum class OnFailure : std::uint8_t { go_on, stop };

class PanelBus {
public:
    // The board the library has selected, never selected here: the window's, whose call
    // sequence is the library's calls of the program and nothing more.
    PanelBus() = default;
    // Board `row` of the library's table, selected before each flush or start.
    explicit PanelBus(std::int32_t row)
        : row_(row), has_row_(true), settling_(Settling::after_clear), on_failure_(OnFailure::stop) {}

    void address_row(std::int32_t row) {
        row_ = row;
        has_row_ = true;
    }
    // uio_seldev to this bus's row, when it has one.
    void select_row() const;

    // One report, uio_out; a failure is kept. False when it did not reach the board, or was
    // not sent: a stopping bus sends nothing more once a write failed, until the failure is
    // forgotten.
    bool out(std::int32_t port, std::int32_t value, std::int32_t extended);
    bool failed() const { return failure_.happened; }
    const WriteFailure& failure() const { return failure_; }
    void forget_failure() { failure_ = {}; }

    // Level of port-1 bit 1 in every control image and in the idle write.
    std::int16_t aux_line = 0;
    // The control image of the latest transfer that reached the board, or no_control_image.
    std::int16_t control_image = no_control_image;

    // Every wait of the panel start is this many times its nominal length (slow or clone
    // controllers), and so is the settling after a clear or return home.
    std::int16_t delay_mult() const { return delay_mult_; }
    void set_delay_mult(std::int16_t multiplier) { delay_mult_ = multiplier < 1 ? 1 : multiplier; }
    bool settles_after_clear() const { return settling_ == Settling::after_clear; }
    // A wait of the start: `milliseconds` times the multiplier.
    void wait_ms(std::uint32_t milliseconds) const;
    // After a clear or return home: at least 2 ms times the multiplier, for the panel layer.
    void settle_after_clear() const;

private:
    std::int32_t row_ = 0;
    bool has_row_ = false;
    Settling settling_ = Settling::exact;
    OnFailure on_failure_ = OnFailure::go_on;
    std::int16_t delay_mult_ = 1;
    WriteFailure failure_{};
};

}  // namespace morvel::panel
