// The virtual board told the panel is 20x4: its window is as large as the picture of four
// lines of twenty, and the panel takes text on line 3.
#include <windows.h>

#include <gtest/gtest.h>

#include "virtual_dll.h"

namespace {

using virtual_test::dll;

TEST(VirtualSize, AWindowForTheGlassTheSettingNames) {
    ASSERT_TRUE(SetEnvironmentVariableA("TESSEL_VIRTUAL_SIZE", "20x4"));
    ASSERT_NE(dll().module, nullptr) << virtual_test::dll_path;
    ASSERT_EQ(dll().find(0, 0, 0, 0), 0);
    HWND window = FindWindowA("TesselVirtualLcd", nullptr);
    ASSERT_NE(window, nullptr);
    RECT client;
    GetClientRect(window, &client);
    // 20 cells of 19 + 4 pixels less the last gap, 4 lines of 31 + 6 less the last, 12 around.
    EXPECT_EQ(client.right, 480);
    EXPECT_EQ(client.bottom, 166);
    SetEnvironmentVariableA("TESSEL_VIRTUAL_SIZE", nullptr);
}

}  // namespace
