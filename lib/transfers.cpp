// One request report per call, and for reads one reply report, with the selected board.
#include "transfers.h"

#include "command_report.h"
#include "library_state.h"
#include "discovery.h"

namespace tessel {
namespace {

// Wait between a read request and the read of its reply, in milliseconds.
constexpr std::uint32_t input_settle_ms = 50;

struct Board {
    platform::DeviceHandle handle;
    platform::ReportLengths lengths;
};

bool fits_buffer(std::uint16_t length) {
    return length != 0 && length <= report_buffer_size;
}

// The selected row, once discovery has run if the table was empty; false when it holds
// no usable board. Report lengths that would not fit the buffer count as unusable.
bool selected_board(Board& board) {
    if (state.device_count == 0) {
        find_devices();
    }
    if (state.selected_device < 0 || state.selected_device >= state.device_count) {
        return false;
    }
    const auto row = static_cast<std::size_t>(state.selected_device);
    board = {state.device_handles[row], state.device_caps[row]};
    return fits_buffer(board.lengths.output);
}

}  // namespace

std::int32_t write_port(std::int32_t port, std::int32_t value, std::int32_t extended) {
    Board board;
    if (!selected_board(board)) {
        return -1;
    }
    const Report report = make_report(write_command(port, extended), static_cast<std::uint8_t>(value & 0xFF));
    return platform::write_report(board.handle, report.data(), board.lengths.output) ? 0 : -1;
}

std::int32_t read_port(std::int32_t* value_out, std::int32_t port, std::int32_t extended) {
    Board board;
    if (value_out == nullptr || !selected_board(board) || !fits_buffer(board.lengths.input)) {
        return -1;
    }
    Report report = make_report(read_command(port, extended), 0);
    if (!platform::write_report(board.handle, report.data(), board.lengths.output)) {
        return -1;
    }
    platform::wait_ms(input_settle_ms);
    if (!platform::read_report(board.handle, report.data(), board.lengths.input)) {
        return -2;
    }
    *value_out = report[2];
    return 0;
}

}  // namespace tessel
