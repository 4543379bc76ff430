// The virtual board told the panel is 20x4: its window is as large as the picture of four
// lines of twenty, and the panel takes text on line 3.
#include <windows.h>

#include <gtest/gtest.h>

#include "panel_picture_layout.h"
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
    EXPECT_EQ(client.right, sim::render::width_for(20));
    EXPECT_EQ(client.bottom, sim::render::height_for(4));
    EXPECT_NE(client.right, sim::render::width) << "not the 16x2 picture";
    SetEnvironmentVariableA("TESSEL_VIRTUAL_SIZE", nullptr);
}

}  // namespace
