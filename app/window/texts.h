// The window's texts, as code page 932 bytes: the program runs on a Japanese system.
// The panel's own texts are in app/panel/panel_script.cpp.
#pragma once

namespace morvel::window {

namespace texts {

// "ＭＳ Ｐゴシック"
inline constexpr char dialog_font_face[] = "\x82\x6C\x82\x72 \x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E";
// "LCD表示"
inline constexpr char show_fields_button[] = "LCD\x95\x5C\x8E\xA6";
// "時間"
inline constexpr char show_clock_button[] = "\x8E\x9E\x8A\xD4";

static_assert(sizeof dialog_font_face == 15 + 1);
static_assert(sizeof show_fields_button == 7 + 1);
static_assert(sizeof show_clock_button == 4 + 1);

}  // namespace texts

}  // namespace morvel::window
