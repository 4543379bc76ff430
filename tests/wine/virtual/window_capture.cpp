/*
 * Copies a window's pixels through a memory bitmap into an array, and sends bytes to the panel
 * through the DLL. Each byte takes two writes, the control image first: 0x08 for an instruction,
 * 0x09 for a character. A failed ASSERT leaves only the helper, so the calling test runs on.
 */
#include "window_capture.h"

#include <gtest/gtest.h>

#include "virtual_dll.h"

namespace virtual_test {

Capture capture(HWND window) {
    Capture capture;
    const int width = capture.width;
    const int height = capture.height;
    capture.pixels.assign(static_cast<std::size_t>(width * height), 0xFFFFFFFF);
    HDC window_dc = GetDC(window);
    HDC memory_dc = CreateCompatibleDC(window_dc);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes the rows run top first, as Capture::at indexes them.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory_dc, bitmap);
    BitBlt(memory_dc, 0, 0, width, height, window_dc, 0, 0, SRCCOPY);
    // GDI may batch the copy; flush it before reading the bits directly.
    GdiFlush();
    const auto* source = static_cast<const std::uint32_t*>(bits);
    for (std::size_t i = 0; i < capture.pixels.size(); ++i) {
        capture.pixels[i] = source[i] & 0x00FFFFFF;
    }
    // A bitmap must not be deleted while selected into a device context.
    SelectObject(memory_dc, previous);
    DeleteObject(bitmap);
    DeleteDC(memory_dc);
    ReleaseDC(window, window_dc);
    return capture;
}

void instruction(std::uint8_t value) {
    ASSERT_EQ(dll().out(1, 0x08, 0, 0), 0);
    ASSERT_EQ(dll().out(3, value, 1, 0), 0);
}
void character(std::uint8_t code) {
    ASSERT_EQ(dll().out(1, 0x09, 0, 0), 0);
    ASSERT_EQ(dll().out(3, code, 1, 0), 0);
}

}  // namespace virtual_test
