// trace-panel TRACE: what a freshly powered panel shows after the reports of a virtual
// board's trace, its two lines one a line, UTF-8, for tests that run from a shell.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>

#include "traced_reports.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: trace-panel TRACE\n", stderr);
        return 2;
    }
    // Bytes as they are, not a CR before each LF.
    _setmode(_fileno(stdout), _O_BINARY);
    const morvel_test::PanelLines lines = morvel_test::replay(morvel_test::read_traced_reports(argv[1]));
    const std::string text = lines.line_0 + "\n" + lines.line_1 + "\n";
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0 ? 0 : 1;
}
