// The board's wiring, as this model has it.
//
// Reports: byte 0 the report id (only 0 is answered), byte 1 the command, byte 2 the value;
// missing bytes count as zero. Any other report id, and any unknown command, is ignored and
// leaves no reply.
//
//   0x01, 0x02  write port 0 / port 1 (latched outputs)
//   0x03, 0x04  read port 0 / port 1: the latched value
//   0x10-0x13   extended write, code 0 to 3
//   0x14-0x17   extended read, code 0 to 3
// Every read answers with one input report of input_length bytes (at least 3): byte 0 zero,
// byte 1 the command echoed, byte 2 the value, the rest zero.
//
// The HD44780 panel hangs off port 1 and extended code 3:
//   port 1 bit 0  RS (0 instruction, 1 character data)
//   port 1 bit 1  the auxiliary line; nothing on the panel side
//   port 1 bit 3  the transfer marker: gates the panel's enable strobe
//   code 3 write  with the marker set, the byte goes to DB7-DB0 with one strobe, RS per bit 0;
//                 without it no strobe reaches the panel, which ignores the byte
//   code 3 read   with the marker set, one read strobe: RS 0 gives the busy flag and
//                 address, RS 1 the data at the address counter (advancing it); without
//                 the marker, reply 0 and the panel is untouched
//   codes 0 to 2  nothing is wired: writes have no effect, reads reply 0
#include "usbio_board.h"

#include <algorithm>

namespace sim {
namespace {

namespace command {
constexpr std::uint8_t write_port_0 = 0x01;
constexpr std::uint8_t write_port_1 = 0x02;
constexpr std::uint8_t read_port_0 = 0x03;
constexpr std::uint8_t read_port_1 = 0x04;
constexpr std::uint8_t extended_write_3 = 0x13;
constexpr std::uint8_t extended_read_0 = 0x14;
constexpr std::uint8_t extended_read_3 = 0x17;
}  // namespace command

namespace control {
constexpr std::uint8_t register_select = 0x01;
constexpr std::uint8_t transfer_marker = 0x08;
}  // namespace control

constexpr std::size_t control_port = 1;
constexpr std::size_t minimum_reply_length = 3;

}  // namespace

void UsbIoBoard::receive_output_report(std::span<const std::uint8_t> report) {
    std::array<std::uint8_t, 3> fields{};
    std::copy_n(report.begin(), std::min(report.size(), fields.size()), fields.begin());
    const auto [report_id, command_byte, value] = fields;
    if (report.empty() || report_id != 0) {
        return;
    }
    switch (command_byte) {
    case command::write_port_0:
    case command::write_port_1:
        ports_[command_byte - command::write_port_0] = value;
        return;
    case command::read_port_0:
    case command::read_port_1:
        reply(command_byte, ports_[command_byte - command::read_port_0]);
        return;
    case command::extended_write_3:
        if (panel_strobed()) {
            panel_.bus_write(panel_register_select(), value);
        }
        return;
    case command::extended_read_3:
        reply(command_byte, panel_strobed() ? panel_.bus_read(panel_register_select()) : 0);
        return;
    default:
        // Extended writes 0 to 2 reach nothing and unknown commands are not the board's;
        // extended reads 0 to 2 still answer.
        if (command_byte >= command::extended_read_0 && command_byte < command::extended_read_3) {
            reply(command_byte, 0);
        }
        return;
    }
}

bool UsbIoBoard::panel_strobed() const {
    return (ports_[control_port] & control::transfer_marker) != 0;
}

bool UsbIoBoard::panel_register_select() const {
    return (ports_[control_port] & control::register_select) != 0;
}

void UsbIoBoard::reply(std::uint8_t command_byte, std::uint8_t value) {
    std::vector<std::uint8_t> report(std::max<std::size_t>(input_length_, minimum_reply_length), 0);
    report[1] = command_byte;
    report[2] = value;
    queue_reply(std::move(report));
}

}  // namespace sim
