// What the probe reads inside morvel.exe, as key=value lines. GDI handles and class values
// mean something only in the process that made them, so these run on one of its threads.
#pragma once

#include <windows.h>

#include <string>

namespace window_probe {

// For each control: the LOGFONTA of the font it answers WM_GETFONT with; and whether all
// of them hold one and the same font handle.
std::string control_fonts(HWND window);

// The class's background brush beside the button-face colour, its icons and its cursor.
std::string class_values(HWND window);

}  // namespace window_probe
