/*
 * Builds the main window's child controls from one constant table: create_controls walks its rows
 * in order, and create_control makes a window of each and gives it the font.
 */
#include "controls.h"

#include "program_instance.h"
#include "texts.h"

namespace morvel::window {

namespace {

struct ControlLayout {
    int id;
    const char* class_name;
    const char* text;
    DWORD ex_style;
    int x, y, width, height;
};

// No ES_AUTOHSCROLL, so a field accepts only what fits its width; no WS_TABSTOP anywhere.
constexpr DWORD control_style = WS_CHILD | WS_VISIBLE;

// Client-area pixels: the fields end at 19 + 155 = 174, five short of the first button at 179.
constexpr ControlLayout controls[] = {
    {control_id::line_0_field, "EDIT", "", WS_EX_CLIENTEDGE, 19, 14, 155, 23},
    {control_id::line_1_field, "EDIT", "", WS_EX_CLIENTEDGE, 19, 40, 155, 23},
    {control_id::show_fields_button, "BUTTON", texts::show_fields_button, 0, 179, 13, 78, 52},
    {control_id::show_clock_button, "BUTTON", texts::show_clock_button, 0, 264, 12, 61, 53},
};

void create_control(HWND parent, HFONT font, const ControlLayout& layout) {
    // For a child window the menu argument carries the control id, by which GetDlgItem finds it
    // below and WM_COMMAND names it.
    CreateWindowExA(layout.ex_style, layout.class_name, layout.text, control_style, layout.x, layout.y, layout.width,
                    layout.height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(layout.id)), program_instance(),
                    nullptr);
    // lParam 0: no redraw, the window is not shown yet.
    SendMessageA(GetDlgItem(parent, layout.id), WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
}

}  // namespace

// The controls use the font without owning it, so the caller keeps it alive as long as they exist.
void create_controls(HWND parent, HFONT font) {
    for (const ControlLayout& layout : controls) {
        create_control(parent, font, layout);
    }
}

}  // namespace morvel::window
