/*
 * Turns GDI objects and window class values into key=value text that can leave the process, where
 * the handles themselves would be useless. control_fonts asks each control for its font and
 * describes it; class_values does the same for the class's brush, icons and cursor. Structures are
 * zeroed before they are read, so a failed read still gives its lines, with zeros, and the count
 * or flag beside them tells it from a real value.
 */
#include "readouts.h"

#include <cstdio>
#include <iterator>

#include "window_names.h"

namespace window_probe {
namespace {

constexpr int control_ids[] = {morvel::window::control_id::line_0_field, morvel::window::control_id::line_1_field, morvel::window::control_id::show_fields_button,
                               morvel::window::control_id::show_clock_button};

std::string line(const std::string& key, const std::string& value) {
    return key + "=" + value + "\n";
}

std::string line(const std::string& key, long value) {
    return line(key, std::to_string(value));
}

// A COLORREF holds blue in the high byte and red in the low one: RGB(0xD4, 0xD0, 0xC8) is written
// as 0xC8D0D4.
std::string hex_colour(COLORREF colour) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%06lX", static_cast<unsigned long>(colour));
    return text;
}

// The name's bytes up to its terminating zero, as the ANSI functions give them (code page 932).
std::string hex_bytes(const char* text) {
    std::string bytes;
    for (const char* c = text; *c != '\0'; ++c) {
        // Room for a space, two digits and the terminator. The bytes 82 6C become "82 6C", with no
        // space before the first. Without the unsigned cast a signed 0x82 would widen to FFFFFF82.
        char byte[4];
        std::snprintf(byte, sizeof byte, bytes.empty() ? "%02X" : " %02X", static_cast<unsigned char>(*c));
        bytes += byte;
    }
    return bytes;
}

HFONT font_of(HWND control) {
    // Another thread of the same process: the window's own thread answers.
    DWORD_PTR font = 0;
    // If the control does not answer within five seconds, font stays 0, which reads the same as a
    // control that has no font set.
    SendMessageTimeoutA(control, WM_GETFONT, 0, 0, SMTO_ABORTIFHUNG, 5000, &font);
    return reinterpret_cast<HFONT>(font);
}

std::string logfont_lines(const std::string& prefix, HFONT font) {
    LOGFONTA f{};
    const int read = GetObjectA(font, sizeof f, &f);
    return line(prefix + "bytes_read", read) + line(prefix + "lfHeight", f.lfHeight) +
           line(prefix + "lfWidth", f.lfWidth) + line(prefix + "lfEscapement", f.lfEscapement) +
           line(prefix + "lfOrientation", f.lfOrientation) + line(prefix + "lfWeight", f.lfWeight) +
           line(prefix + "lfItalic", f.lfItalic) + line(prefix + "lfUnderline", f.lfUnderline) +
           line(prefix + "lfStrikeOut", f.lfStrikeOut) + line(prefix + "lfCharSet", f.lfCharSet) +
           line(prefix + "lfOutPrecision", f.lfOutPrecision) + line(prefix + "lfClipPrecision", f.lfClipPrecision) +
           line(prefix + "lfQuality", f.lfQuality) + line(prefix + "lfPitchAndFamily", f.lfPitchAndFamily) +
           line(prefix + "lfFaceName", hex_bytes(f.lfFaceName));
}

std::string brush_lines(HWND window) {
    // A class may hold a system colour number plus one here in place of a brush handle; GetObjectA
    // then reads nothing and brush.bytes_read is 0.
    const auto brush = reinterpret_cast<HBRUSH>(GetClassLongPtrA(window, GCLP_HBRBACKGROUND));
    LOGBRUSH b{};
    const int read = GetObjectA(brush, sizeof b, &b);
    return line("brush.bytes_read", read) + line("brush.style", static_cast<long>(b.lbStyle)) +
           line("brush.colour", hex_colour(b.lbColor)) + line("btnface.colour", hex_colour(GetSysColor(COLOR_BTNFACE)));
}

std::string colour_bitmap_lines(const std::string& prefix, HBITMAP colour) {
    BITMAP b{};
    // A black-and-white icon has no colour bitmap, so its handle is null, the read gives 0 and the
    // width and height lines are 0 too.
    const int read = GetObjectA(colour, sizeof b, &b);
    return line(prefix + "colour_bitmap", read != 0 ? 1 : 0) + line(prefix + "width", b.bmWidth) +
           line(prefix + "height", b.bmHeight) + line(prefix + "bits_per_pixel", b.bmBitsPixel);
}

std::string icon_lines(const std::string& prefix, HICON icon) {
    std::string lines = line(prefix + "present", icon != nullptr ? 1 : 0);
    ICONINFO info{};
    // A null icon and a failed query both end with info 0; the present line tells them apart.
    if (icon == nullptr || !GetIconInfo(icon, &info)) {
        return lines + line(prefix + "info", 0);
    }
    lines += line(prefix + "info", 1) + line(prefix + "is_icon", info.fIcon ? 1 : 0) +
             colour_bitmap_lines(prefix, info.hbmColor);
    // GetIconInfo hands out copies of the icon's bitmaps.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return lines;
}

}  // namespace

std::string control_fonts(HWND window) {
    std::string lines;
    HFONT first = font_of(GetDlgItem(window, control_ids[0]));
    // Starting from false for a null first font keeps controls that all lack a font from counting
    // as sharing one.
    bool same = first != nullptr;
    for (const int id : control_ids) {
        const HFONT font = font_of(GetDlgItem(window, id));
        same = same && font == first;
        lines += logfont_lines("control." + std::to_string(id) + ".", font);
    }
    return lines + line("controls.same_font", same ? 1 : 0);
}

std::string class_values(HWND window) {
    const auto large_icon = reinterpret_cast<HICON>(GetClassLongPtrA(window, GCLP_HICON));
    const auto small_icon = reinterpret_cast<HICON>(GetClassLongPtrA(window, GCLP_HICONSM));
    const auto cursor = reinterpret_cast<HCURSOR>(GetClassLongPtrA(window, GCLP_HCURSOR));
    // Loading the system arrow gives a shared handle, so comparing handles is enough to recognise
    // it, and it must not be destroyed here.
    return brush_lines(window) + icon_lines("icon.", large_icon) + icon_lines("small_icon.", small_icon) +
           line("small_icon.same_as_icon", small_icon == large_icon ? 1 : 0) +
           line("cursor.is_arrow", cursor != nullptr && cursor == LoadCursorA(nullptr, IDC_ARROW) ? 1 : 0);
}

}  // namespace window_probe
