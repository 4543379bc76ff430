// lcd-png OUTPUT.png [TRACE]: plays a report trace (the file, or standard input when it is
// absent or "-") into the emulated board and writes what its panel then shows as a PNG,
// drawn as the virtual board's window draws it. Exit 0 written, 1 unreadable or malformed
// trace or unwritable picture, 2 bad command line.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string_view>

#include "panel_raster.h"
#include "png_file.h"
#include "report_stream.h"
#include "usbio_board.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: lcd-png OUTPUT.png [TRACE]\n");
        return 2;
    }
    const std::string_view source = argc == 3 ? argv[2] : "-";
    std::ifstream file;
    if (source != "-") {
        file.open(argv[2]);
        if (!file) {
            std::fprintf(stderr, "lcd-png: cannot read %s\n", argv[2]);
            return 1;
        }
    }
    const sim::ReportStream stream = sim::read_report_stream(source == "-" ? std::cin : file);
    if (!stream.ok()) {
        std::fprintf(stderr, "lcd-png: line %d is not a report\n", stream.malformed_line);
        return 1;
    }
    sim::UsbIoBoard board;
    for (const sim::ReportBytes& report : stream.reports) {
        board.receive_output_report(report);
    }
    if (!panel_png::write_png(sim::render::draw_panel(sim::render::panel_state(board.panel())), argv[1])) {
        std::fprintf(stderr, "lcd-png: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
