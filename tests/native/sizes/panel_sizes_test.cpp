// One size rule: what the geometry takes is what the emulated controller can drive (it
// keeps a check of its own, as the independent model), the words that list the sizes in
// morvel-lcd's help, its manual page and the sample LCDd section are the geometry's, and
// the cells' addresses are where the controller shows them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "hd44780.h"
#include "help_text.h"
#include "panel_geometry.h"

namespace {

std::string contents(const char* path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Line ends, their indentation and the marks that begin a comment line or a roff escape of
// a hyphen read as one space or nothing, as a reader takes the text.
std::string as_read(const std::string& text) {
    std::string read;
    bool at_line_start = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (at_line_start && (c == '#' || c == ' ')) {
            continue;
        }
        if (c == '\\' && i + 1 < text.size() && text[i + 1] == '-') {
            continue;
        }
        if (c == '\n') {
            at_line_start = true;
            if (!read.empty() && read.back() != ' ') {
                read += ' ';
            }
            continue;
        }
        if (c == ' ' && !read.empty() && read.back() == ' ') {
            continue;
        }
        at_line_start = false;
        read += c;
    }
    return read;
}

struct SizeText {
    const char* name;
    std::string text;
};

TEST(PanelSizes, EveryTextThatListsTheSizesUsesTheGeometrysWords) {
    const SizeText texts[] = {
        {"morvel-lcd --help", morvel::lcd_tool::help_text},
        {"the manual page", contents(MAN_PAGE)},
        {"the sample LCDd section", contents(SAMPLE_CONF)},
    };
    const std::string words(morvel::panel::supported_sizes);
    for (const SizeText& text : texts) {
        ASSERT_FALSE(text.text.empty()) << text.name;
        EXPECT_NE(as_read(text.text).find(words), std::string::npos) << text.name << " does not say \"" << words
                                                                      << "\":\n"
                                                                      << as_read(text.text);
    }
}

TEST(PanelSizes, TheGeometryTakesWhatOneControllerDrives) {
    for (int columns = 0; columns < 100; ++columns) {
        for (int lines = 0; lines < 10; ++lines) {
            const std::string text = std::to_string(columns) + "x" + std::to_string(lines);
            morvel::panel::Geometry geometry;
            sim::Hd44780 controller;
            EXPECT_EQ(morvel::panel::parse_geometry(text, geometry), controller.set_glass(columns, lines)) << text;
        }
    }
}

struct Parse {
    const char* text;
    bool taken;
    morvel::panel::Geometry geometry;
};

TEST(PanelSizes, WhatTheParserTakes) {
    const Parse cases[] = {
        {"16x2", true, {16, 2}},  {"40x2", true, {40, 2}},   {"20x4", true, {20, 4}},  {"8x4", true, {8, 4}},
        {"008x2", true, {8, 2}},  {"16X2", false, {}},       {"16x", false, {}},       {"x2", false, {}},
        {"16x2x", false, {}},     {" 16x2", false, {}},      {"16x2 ", false, {}},     {"+16x2", false, {}},
        {"1600x2", false, {}},    {"40x4", false, {}},       {"16x3", false, {}},      {"", false, {}},
        {"7x2", false, {}},       {"41x2", false, {}},       {"16x02", true, {16, 2}}, {"0x0", false, {}},
    };
    for (const Parse& c : cases) {
        morvel::panel::Geometry geometry{1, 1};
        EXPECT_EQ(morvel::panel::parse_geometry(c.text, geometry), c.taken) << c.text;
        if (c.taken) {
            EXPECT_EQ(geometry, c.geometry) << c.text;
        } else {
            EXPECT_EQ(geometry, (morvel::panel::Geometry{1, 1})) << c.text << ": left as it was";
        }
    }
}

// Each cell's address, written with a character there, is the cell the controller shows it in.
TEST(PanelSizes, EveryCellsAddressIsWhereTheControllerShowsIt) {
    for (const morvel::panel::Geometry geometry :
         {morvel::panel::Geometry{16, 2}, {20, 2}, {24, 2}, {40, 2}, {8, 2}, {16, 4}, {20, 4}, {10, 4}}) {
        for (int line = 0; line < geometry.lines; ++line) {
            for (int column = 0; column < geometry.columns; ++column) {
                sim::Hd44780 controller;
                ASSERT_TRUE(controller.set_glass(geometry.columns, geometry.lines));
                controller.write_instruction(0x38);  // 8 bits, two lines
                controller.write_instruction(0x0C);  // display on
                controller.write_instruction(0x01);
                controller.write_instruction(0x06);
                controller.write_instruction(static_cast<std::uint8_t>(0x80 | morvel::panel::cell_address(geometry, column, line)));
                controller.write_data('*');
                for (int l = 0; l < geometry.lines; ++l) {
                    for (int c = 0; c < geometry.columns; ++c) {
                        EXPECT_EQ(controller.visible_code(l, c), l == line && c == column ? '*' : ' ')
                            << geometry.columns << "x" << geometry.lines << " cell " << column << "," << line;
                    }
                }
            }
        }
    }
}

}  // namespace
