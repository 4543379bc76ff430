// lcd-replay: replays a trace of board reports through the emulated USB-IO board and
// prints what the panel holds afterwards. Reads the file named by the one argument, or
// standard input when there is none or it is "-".
#include <fstream>
#include <iostream>
#include <string_view>

#include "panel_state_text.h"
#include "report_stream.h"
#include "usbio_board.h"

namespace {

constexpr int exit_malformed = 1;
constexpr int exit_usage = 2;

int replay(std::istream& in, std::string_view name) {
    const sim::ReportStream stream = sim::read_report_stream(in);
    if (!stream.ok()) {
        std::cerr << name << ": line " << stream.malformed_line << ": not a report (hex bytes apart by spaces)\n";
        return exit_malformed;
    }
    sim::UsbIoBoard board;
    for (const sim::ReportBytes& report : stream.reports) {
        board.receive_output_report(report);
        while (board.next_input_report()) {
            // Replies have no reader here.
        }
    }
    std::cout << sim::panel_state_text(board.panel());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2) {
        std::cerr << "usage: lcd-replay [trace-file | -]\n";
        return exit_usage;
    }
    const std::string_view path = argc == 2 ? argv[1] : "-";
    if (path == "-") {
        return replay(std::cin, "<stdin>");
    }
    std::ifstream file{std::string(path)};
    if (!file) {
        std::cerr << "lcd-replay: cannot open " << path << '\n';
        return exit_usage;
    }
    return replay(file, path);
}
