#include "window_gdi.h"

#include "texts.h"

namespace morvel::window {

namespace window_gdi {

namespace {

HFONT font = nullptr;
HBRUSH brush = nullptr;

HFONT make_dialog_font() {
    // Negative height: 12 units of character height rather than cell height.
    return CreateFontA(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_STROKE_PRECIS,
                       CLIP_STROKE_PRECIS, DRAFT_QUALITY, FF_SWISS | DEFAULT_PITCH, texts::dialog_font_face);
}

// The button-face colour in force now; later changes of the system colours are not followed.
HBRUSH make_background_brush() {
    return CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
}

}  // namespace

void make() {
    font = make_dialog_font();
    brush = make_background_brush();
}

HFONT dialog_font() {
    return font;
}

HBRUSH background_brush() {
    return brush;
}

void release() {
    DeleteObject(font);
    DeleteObject(brush);
}

}  // namespace window_gdi

}  // namespace morvel::window
