// morvel-lcd.exe under Wine: beside the virtual board, whose trace shows what reached the
// panel, and beside the shipped tessel.dll, which finds no board here.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "lcd_run.h"

namespace {

std::string shipped_folder;
std::string virtual_folder;

using morvel_test::PanelLines;
using morvel_test::panel_line;
using morvel_test::TracedReport;

// Each run has a freshly powered virtual board: play the panel start first, as a user
// does once after powering the board.
PanelLines after_init(const std::vector<TracedReport>& reports) {
    std::vector<TracedReport> session = lcd_test::run_lcd(virtual_folder, L"init").reports;
    session.insert(session.end(), reports.begin(), reports.end());
    return morvel_test::replay(session);
}

TEST(MorvelLcd, ShowsHalfwidthKatakanaFromTheCommandLine) {
    const lcd_test::LcdRun run = lcd_test::run_lcd(virtual_folder, L"show \uFF71\uFF72\uFF73 \"\uFF83\uFF7D\uFF84 1\"");
    EXPECT_EQ(run.code, 0u) << run.err;
    EXPECT_EQ(run.out + run.err, "");
    EXPECT_EQ(morvel_test::panel_bytes(run.reports),
              (std::vector<std::uint8_t>{0x01, 0x80, 0xB1, 0xB2, 0xB3, 0xC0, 0xC3, 0xBD, 0xC4, 0x20, 0x31}));
    EXPECT_EQ(after_init(run.reports), (PanelLines{panel_line("ｱｲｳ"), panel_line("ﾃｽﾄ 1")}));
}

std::string formatted(bool date) {
    char text[64] = {};
    if (date) {
        GetDateFormatA(LOCALE_SYSTEM_DEFAULT, 0, nullptr, "yyyy/MM/dd ", text, sizeof text);
    } else {
        GetTimeFormatA(LOCALE_SYSTEM_DEFAULT, 0, nullptr, "HH:mm:ss", text, sizeof text);
    }
    return text;
}

TEST(MorvelLcd, ClockShowsTheLocalDateAndTime) {
    const std::string date_before = formatted(true);
    const std::string time_before = formatted(false);
    const lcd_test::LcdRun run = lcd_test::run_lcd(virtual_folder, L"clock");
    const std::string time_after = formatted(false);
    const std::string date_after = formatted(true);
    ASSERT_EQ(run.code, 0u) << run.err;

    const PanelLines lines = after_init(run.reports);
    EXPECT_TRUE(lines.line_0 == panel_line(date_before) || lines.line_0 == panel_line(date_after)) << lines.line_0;
    const std::string shown_time = lines.line_1.substr(0, 8);
    EXPECT_EQ(lines.line_1, panel_line(shown_time));
    if (date_before == date_after) {
        EXPECT_LE(time_before, shown_time);
        EXPECT_LE(shown_time, time_after);
    }
}

struct RefusalCase {
    const char* name;
    bool virtual_board;
    std::wstring arguments;
    DWORD code;
    std::string err;
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << c.name;
}

class MorvelLcdRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(MorvelLcdRefusal, SaysWhyAndSendsNothing) {
    const RefusalCase& c = GetParam();
    const lcd_test::LcdRun run = lcd_test::run_lcd(c.virtual_board ? virtual_folder : shipped_folder, c.arguments);
    EXPECT_EQ(run.code, c.code);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.reports.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, MorvelLcdRefusal,
    ::testing::Values(
        RefusalCase{"CharacterThePanelLacks", true, L"show ok \u6F22\u5B57", 2,
                    "morvel-lcd: line 2: \"\u6F22\" (U+6F22) at character 1 is not on the panel; nothing was sent\n"
                    "Try 'morvel-lcd --help'.\n"},
        RefusalCase{"NoBoardWithTheShippedLibrary", false, L"show x", 1, "morvel-lcd: no USB-IO board found\n"},
        RefusalCase{"NoCommand", false, L"--board 0", 2, "morvel-lcd: no command given\nTry 'morvel-lcd --help'.\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MorvelLcd, BoardUnpluggedMidway) {
    const lcd_test::LcdRun run = lcd_test::run_lcd(virtual_folder, L"greet", "5");
    EXPECT_EQ(run.code, 3u);
    EXPECT_EQ(run.err, "morvel-lcd: a write to the board failed; was it unplugged?\n");
    EXPECT_EQ(run.reports.size(), 5u);
}

// Redirected, the text goes out as UTF-8.
TEST(MorvelLcd, HelpToAFileIsUtf8) {
    const lcd_test::LcdRun run = lcd_test::run_lcd(shipped_folder, L"--help");
    EXPECT_EQ(run.code, 0u);
    EXPECT_EQ(run.out.rfind("Usage: morvel-lcd [--board N] COMMAND [LINE1 [LINE2]]\n", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("ｱｲｳ"), std::string::npos);
    EXPECT_EQ(run.err, "");
}

}  // namespace

// The build passes the folder of the shipped pair and that of the virtual board.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc < 3) {
        return 2;
    }
    shipped_folder = argv[1];
    virtual_folder = argv[2];
    return RUN_ALL_TESTS();
}
