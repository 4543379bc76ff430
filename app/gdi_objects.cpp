#include "gdi_objects.h"

#include "texts.h"

HFONT make_dialog_font() {
    // Negative height: 12 units of character height rather than cell height.
    return CreateFontA(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_STROKE_PRECIS,
                       CLIP_STROKE_PRECIS, DRAFT_QUALITY, FF_SWISS | DEFAULT_PITCH, texts::dialog_font_face);
}

// The button-face colour in force now; later changes of the system colours are not followed.
HBRUSH make_background_brush() {
    return CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
}
