// The panel picture: the dots of ROM and CGRAM characters, the cursor, the blink, display
// off, and the same pixels out of a PNG written by write_png and by lcd-png.
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "hd44780.h"
#include "panel_raster.h"
#include "png_file.h"

namespace {

using namespace sim::render;

// Five columns a row, '#' lit; written out here rather than taken from the ROM table.
using Pattern = std::array<const char*, 8>;
constexpr Pattern letter_a = {".###.", "#...#", "#...#", "#...#", "#####", "#...#", "#...#", "....."};
constexpr Pattern katakana_a = {"#####", "....#", "..#.#", "..##.", "..#..", "..#..", ".#...", "....."};
// A user character: a framed box with a dot in the middle and a full bottom row.
constexpr Pattern user_box = {"#####", "#...#", "#...#", "#.#.#", "#...#", "#...#", "#####", "#####"};
constexpr Pattern all_lit = {"#####", "#####", "#####", "#####", "#####", "#####", "#####", "#####"};
constexpr Pattern blank = {".....", ".....", ".....", ".....", ".....", ".....", ".....", "....."};

std::uint8_t row_bits(const char* row) {
    std::uint8_t bits = 0;
    for (int i = 0; i < 5; ++i) {
        bits = static_cast<std::uint8_t>(bits << 1 | (row[i] == '#'));
    }
    return bits;
}

// The controller after an 8-bit two-line set-up, user character 0 defined as user_box,
// and "A", "ｱ", user 0 written from column 0 of line 0.
sim::Hd44780 panel_with_three_characters(std::uint8_t display_control = 0x0C) {
    sim::Hd44780 panel;
    panel.write_instruction(0x38);
    panel.write_instruction(display_control);
    panel.write_instruction(0x06);
    panel.write_instruction(0x40);
    for (const char* row : user_box) {
        panel.write_data(row_bits(row));
    }
    panel.write_instruction(0x80);
    for (const std::uint8_t code : {0x41, 0xB1, 0x00}) {
        panel.write_data(code);
    }
    return panel;
}

// Every dot of a cell, and the pixel of the gap right of each dot but the last, as expected.
void expect_cell(const PanelImage& image, int line, int column, const Pattern& pattern) {
    for (int row = 0; row < dot_rows; ++row) {
        for (int dot = 0; dot < dot_columns; ++dot) {
            const std::uint32_t expected = pattern[static_cast<std::size_t>(row)][dot] == '#' ? lit_dot : unlit_dot;
            const int x = dot_x(column, dot);
            const int y = dot_y(line, row);
            for (const auto& [dx, dy] : {std::pair{0, 0}, {dot_size - 1, 0}, {0, dot_size - 1}, {dot_size - 1, dot_size - 1}}) {
                ASSERT_EQ(image.at(x + dx, y + dy), expected)
                    << "line " << line << " column " << column << " dot row " << row << " dot " << dot;
            }
            if (dot + 1 < dot_columns) {
                ASSERT_EQ(image.at(x + dot_size, y), backlight);
            }
        }
    }
}

TEST(PanelRaster, RomLetterKatakanaAndUserCharacterShowTheirDots) {
    const PanelImage image = draw_panel(panel_state(panel_with_three_characters()));
    // 16 cells of 19 + 4 pixels less the last gap, 2 lines of 31 + 6 less the last, 12 around.
    ASSERT_EQ(image.width, 388);
    ASSERT_EQ(image.height, 92);
    ASSERT_EQ(image.pixels.size(), 388u * 92u);
    expect_cell(image, 0, 0, letter_a);
    expect_cell(image, 0, 1, katakana_a);
    expect_cell(image, 0, 2, user_box);
    expect_cell(image, 0, 3, blank);
    expect_cell(image, 1, 2, blank);
    EXPECT_EQ(image.at(0, 0), backlight);
    EXPECT_EQ(image.at(387, 91), backlight);
}

TEST(PanelRaster, AFourLineGlassDrawsEveryCellItHas) {
    sim::Hd44780 panel = panel_with_three_characters();
    ASSERT_TRUE(panel.set_glass(20, 4));
    panel.write_instruction(0x80 | 0x67);  // the last cell of line 3
    panel.write_data(0x41);
    const PanelImage image = draw_panel(panel_state(panel));
    // 20 cells of 19 + 4 pixels less the last gap, 4 lines of 31 + 6 less the last, 12 around.
    ASSERT_EQ(image.width, 480);
    ASSERT_EQ(image.height, 166);
    ASSERT_EQ(image.pixels.size(), 480u * 166u);
    expect_cell(image, 0, 0, letter_a);
    expect_cell(image, 0, 2, user_box);
    expect_cell(image, 3, 19, letter_a);
    expect_cell(image, 2, 19, blank);
    EXPECT_EQ(image.at(image.width - 1, image.height - 1), backlight);
}

TEST(PanelRaster, CursorBlinkAndDisplayOff) {
    Pattern underline = blank;
    underline[7] = "#####";
    struct Case {
        std::uint8_t display_control;
        bool blink_dark;
        Pattern at_cursor;  // column 3, where the address counter stands after three characters
    };
    const Case cases[] = {
        {0x0C, false, blank},      // display on, no cursor
        {0x0E, false, underline},  // cursor
        {0x0E, true, underline},   // no blink: the dark phase changes nothing
        {0x0D, false, blank},      // blink, bright phase
        {0x0D, true, all_lit},     // blink, dark phase
        {0x0F, true, all_lit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "display control " << int{c.display_control} << " dark " << c.blink_dark);
        const PanelImage image = draw_panel(panel_state(panel_with_three_characters(c.display_control)), c.blink_dark);
        expect_cell(image, 0, 3, c.at_cursor);
        expect_cell(image, 0, 0, letter_a);
    }
    const PanelImage off = draw_panel(panel_state(panel_with_three_characters(0x08)), true);
    for (int column = 0; column < 4; ++column) {
        expect_cell(off, 0, column, blank);
    }
}

std::optional<PanelImage> read_png(const std::string& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        return std::nullopt;
    }
    png.format = PNG_FORMAT_RGB;
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, bytes.data(), 0, nullptr)) {
        return std::nullopt;
    }
    PanelImage image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    for (std::size_t i = 0; i + 2 < bytes.size(); i += 3) {
        image.pixels.push_back(std::uint32_t{bytes[i]} << 16 | std::uint32_t{bytes[i + 1]} << 8 | bytes[i + 2]);
    }
    return image;
}

std::string temp_path(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(getpid()))).string();
}

TEST(PanelPng, WrittenFileHoldsTheRasterPixelForPixel) {
    const PanelImage image = draw_panel(panel_state(panel_with_three_characters(0x0F)), true);
    const std::string path = temp_path("panel_png_test.png");
    ASSERT_TRUE(panel_png::write_png(image, path));
    const std::optional<PanelImage> decoded = read_png(path);
    std::filesystem::remove(path);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, image.width);
    EXPECT_EQ(decoded->height, image.height);
    EXPECT_EQ(decoded->pixels, image.pixels);
}

TEST(PanelPng, LcdPngDrawsWhatATraceLeavesOnThePanel) {
    // Port 1 image 08: instruction with the marker; 09: character data. Code 3 carries the byte.
    const std::string trace =
        "00 02 08 00 00 00 00 00 00  # t=0.000\n"
        "00 13 38\n00 13 0C\n00 13 06\n00 13 48\n"  // CGRAM address 8: user character 1
        "00 02 09\n"
        "00 13 1F\n00 13 11\n00 13 11\n00 13 15\n00 13 11\n00 13 11\n00 13 1F\n00 13 1F\n"
        "00 02 08\n00 13 C0\n"  // line 2, column 0
        "00 02 09\n00 13 B1\n00 13 01\n00 13 41  # ｱ, user 1, A\n";
    const std::string trace_file = temp_path("panel_png_trace.txt");
    const std::string picture = temp_path("panel_png_tool.png");
    std::ofstream(trace_file) << trace;
    const std::string command = std::string(LCD_PNG) + " " + picture + " < " + trace_file;
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::optional<PanelImage> decoded = read_png(picture);
    ASSERT_TRUE(decoded);
    expect_cell(*decoded, 1, 0, katakana_a);
    expect_cell(*decoded, 1, 1, user_box);
    expect_cell(*decoded, 1, 2, letter_a);
    expect_cell(*decoded, 0, 0, blank);

    // The same trace on a 20x4 glass: the picture has its four lines.
    ASSERT_EQ(std::system((std::string(LCD_PNG) + " --size 20x4 " + picture + " " + trace_file).c_str()), 0);
    const std::optional<PanelImage> four_lines = read_png(picture);
    ASSERT_TRUE(four_lines);
    EXPECT_EQ(four_lines->width, 480);
    EXPECT_EQ(four_lines->height, 166);
    expect_cell(*four_lines, 1, 1, user_box);
    expect_cell(*four_lines, 3, 0, blank);

    // A line that is not a report: no picture is written, the status says so.
    std::filesystem::remove(picture);
    std::ofstream(trace_file) << "00 13 41\nnot hex\n";
    EXPECT_NE(std::system((std::string(LCD_PNG) + " " + picture + " " + trace_file).c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(picture));
    std::filesystem::remove(trace_file);
}

// What OUTPUT is, is told by the file lcd-png opens, never by a look before: a pipe is
// written in place, and a link is not followed, not even to a pipe, so no one can swap the
// name for a link to a file of their choosing. Each pipe's reader is the test's, unblocked.
TEST(PanelPng, WritesAPipeInPlaceAndFollowsNoLink) {
    const std::filesystem::path folder = temp_path("panel_png_outputs");
    std::filesystem::create_directories(folder);
    const std::string trace_file = (folder / "trace.txt").string();
    std::ofstream(trace_file) << "00 02 08\n00 13 38\n00 13 0C\n00 02 09\n00 13 41\n";
    const std::string pipe = (folder / "pipe").string();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const auto drained = [&] {
        std::string bytes;
        char chunk[4096];
        for (ssize_t got; (got = read(reader, chunk, sizeof chunk)) > 0;) {
            bytes.append(chunk, static_cast<std::size_t>(got));
        }
        return bytes;
    };
    const auto run = [&](const std::string& output) {
        return std::system((std::string(LCD_PNG) + " " + output + " " + trace_file + " 2>" +
                            (folder / "err").string()).c_str());
    };

    ASSERT_EQ(run(pipe), 0);
    const std::string written = drained();
    ASSERT_GE(written.size(), 8u);
    EXPECT_EQ(written.substr(1, 3), "PNG");

    const std::string link = (folder / "link.png").string();
    std::filesystem::create_symlink(pipe, link);
    EXPECT_NE(run(link), 0);
    EXPECT_EQ(drained(), "") << "written through the link";
    std::ifstream err(folder / "err");
    std::string told((std::istreambuf_iterator<char>(err)), {});
    EXPECT_EQ(told, "lcd-png: " + link + ": is a symbolic link, which lcd-png does not follow; name the picture itself\n");
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link was replaced";
    close(reader);
    std::filesystem::remove_all(folder);
}

}  // namespace
