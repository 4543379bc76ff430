// The virtual board told to go away after three reports and to come back after two more
// were tried: transfers fail from the unplug on, the old handle stays dead once it is back,
// and a new discovery reaches it again, powered up afresh. Only delivered reports reach the
// trace.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "temporary_file.h"
#include "virtual_dll.h"

namespace {

using virtual_test::dll;

std::vector<std::string> traced_bytes(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line.substr(0, line.find("  #")));
    }
    return lines;
}

TEST(VirtualUnplug, GoesAfterNReportsAndComesBackForANewDiscovery) {
    const std::string trace = win32_test::temporary_folder() + "tessel_virtual_unplug_test.txt";
    DeleteFileA(trace.c_str());
    ASSERT_TRUE(SetEnvironmentVariableA("TESSEL_VIRTUAL_TRACE", trace.c_str()));
    ASSERT_TRUE(SetEnvironmentVariableA("TESSEL_VIRTUAL_UNPLUG", "3,2"));
    ASSERT_NE(dll().module, nullptr) << virtual_test::dll_path;

    struct Step {
        const char* what;
        int (*call)();
        int result;
    };
    const Step steps[] = {
        {"discovery", [] { return dll().find(0, 0, 0, 0); }, 0},
        {"report 1, latched on port 0", [] { return dll().out(0, 0x33, 0, 0); }, 0},
        {"report 2", [] { return dll().out(1, 0x02, 0, 0); }, 0},
        {"report 3, then gone", [] { return dll().out(1, 0x03, 0, 0); }, 0},
        {"tried while gone", [] { return dll().out(1, 0x04, 0, 0); }, -1},
        {"a read tried while gone, then back", [] {
             int32_t value = 77;
             const int result = dll().inp(&value, 1, 0, 0);
             return value == 77 ? result : 1000;
         }, -1},
        {"back, but the old handle is dead", [] { return dll().out(1, 0x05, 0, 0); }, -1},
        {"still one row", [] { return dll().getdevs(0, 0, 0, 0); }, -1},
        {"a new discovery", [] { return dll().find(0, 0, 0, 0); }, 0},
        {"reached again", [] { return dll().out(1, 0x06, 0, 0); }, 0},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(step.call(), step.result) << step.what;
    }
    // The board that came back lost what it latched before it went, as power left it.
    int32_t port_0 = -1;
    EXPECT_EQ(dll().inp(&port_0, 0, 0, 0), 0);
    EXPECT_EQ(port_0, 0);
    SetEnvironmentVariableA("TESSEL_VIRTUAL_UNPLUG", nullptr);
    EXPECT_EQ(traced_bytes(trace), (std::vector<std::string>{
                                       "00 01 33 00 00 00 00 00 00",
                                       "00 02 02 00 00 00 00 00 00",
                                       "00 02 03 00 00 00 00 00 00",
                                       "00 02 06 00 00 00 00 00 00",
                                       "00 03 00 00 00 00 00 00 00",
                                   }));
}

}  // namespace
