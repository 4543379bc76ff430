// The trace channel: one line per report written to the board, exact bytes, then the time.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "temporary_file.h"
#include "virtual_dll.h"

namespace {

using virtual_test::dll;

std::string trace_path() {
    return win32_test::temporary_folder() + "tessel_virtual_trace_test.txt";
}

std::vector<std::string> read_lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(VirtualTrace, EveryWrittenReportIsOneLineOfExactBytesAndTime) {
    const std::string path = trace_path();
    DeleteFileA(path.c_str());
    // A line already there stays: the trace appends.
    std::ofstream(path) << "earlier line\n";
    // Set before the first dll() call, which loads the library, so the variable is in place before
    // any of its code runs.
    ASSERT_TRUE(SetEnvironmentVariableA("TESSEL_VIRTUAL_TRACE", path.c_str()));

    ASSERT_NE(dll().module, nullptr) << virtual_test::dll_path;
    ASSERT_EQ(dll().find(0, 0, 0, 0), 0);
    EXPECT_EQ(dll().getdevs(0, 0, 0, 0), -1);

    EXPECT_EQ(dll().out(1, 0x0A, 0, 0), 0);
    EXPECT_EQ(dll().out(0, 0xFF, 0, 0), 0);
    // With a nonzero third argument the command byte is 0x10 plus the first argument, so code 3
    // goes out as 13 and code 2 below as 12. With zero it is the port plus one: port 1 gives 02.
    EXPECT_EQ(dll().out(3, 0x38, 3, 0), 0);
    Sleep(20);
    EXPECT_EQ(dll().out(2, 0xA5, 1, 0), 0);

    const std::vector<std::string> lines = read_lines(path);
    // The earlier line and four writes: find and getdevs add none. Stopping here on a mismatch
    // also keeps the indexing below in range.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "earlier line");
    const std::vector<std::string> bytes = {
        "00 02 0A 00 00 00 00 00 00",
        "00 01 FF 00 00 00 00 00 00",
        "00 13 38 00 00 00 00 00 00",
        "00 12 A5 00 00 00 00 00 00",
    };
    // Group 1 is everything before the two blanks and the #, group 2 the time with exactly three
    // decimals.
    const std::regex format(R"((.*)  # t=(\d+\.\d{3}))");
    double previous = -1;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(lines[i + 1], match, format)) << lines[i + 1];
        EXPECT_EQ(match[1].str(), bytes[i]);
        const double t = std::stod(match[2].str());
        // Times count from the first report, not from loading the DLL.
        if (i == 0) {
            EXPECT_EQ(match[2].str(), "0.000");
        }
        EXPECT_GE(t, previous);
        // Report 3 is the one sent after the Sleep; the bound of 15 leaves 5 ms for coarse clocks.
        if (i == 3) {
            EXPECT_GE(t - previous, 15.0) << "the 20 ms pause shows in the times";
        }
        previous = t;
    }

    // The file is readable while the DLL holds it, and a request report is traced too.
    int32_t value = -1;
    dll().inp(&value, 0, 0, 0);
    const std::vector<std::string> after = read_lines(path);
    ASSERT_EQ(after.size(), 6u);
    // Nine two-digit bytes and eight blanks make 26 characters, which leaves the varying time out.
    EXPECT_EQ(after[5].substr(0, 26), "00 03 00 00 00 00 00 00 00");
}

}  // namespace
