// The window's and the panel's texts, as code page 932 bytes: the program runs on a
// Japanese system and the panel shows these codes unchanged.
#pragma once

#include <string_view>

namespace texts {

using namespace std::string_view_literals;

// "ＭＳ Ｐゴシック"
inline constexpr char dialog_font_face[] = "\x82\x6C\x82\x72 \x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E";
// "LCD表示"
inline constexpr char show_fields_button[] = "LCD\x95\x5C\x8E\xA6";
// "時間"
inline constexpr char show_clock_button[] = "\x8E\x9E\x8A\xD4";

// "ﾊﾝﾖｳUSB-IO + LCD": four halfwidth katakana, then ASCII; one full panel line.
inline constexpr auto greeting_line_0 = "\xCA\xDD\xD6\xB3USB-IO + LCD"sv;
inline constexpr auto greeting_line_1 = "MORVEL   by TIRO"sv;
// " --- ｼｭｳﾘｮｳ ---"
inline constexpr auto farewell = " --- \xBC\xAD\xB3\xD8\xAE\xB3 ---"sv;

static_assert(sizeof dialog_font_face == 15 + 1);
static_assert(sizeof show_fields_button == 7 + 1);
static_assert(sizeof show_clock_button == 4 + 1);
static_assert(greeting_line_0.size() == 16 && greeting_line_1.size() == 16);
static_assert(farewell.size() == 15);

}  // namespace texts
