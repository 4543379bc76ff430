// What only the program's own process can read back: the controls' font and the window
// class's brush, icons and cursor, through window_probe.dll run inside morvel.exe.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <map>
#include <string>

#include "morvel_run.h"
#include "remote_probe.h"
#include "window_names.h"

namespace morvel_test {
namespace {

struct Expected {
    const char* key;
    const char* value;
};

class MorvelInProcess : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(run.started());
        values = probe_in_process(run.window());
        ASSERT_FALSE(values.empty()) << "the probe wrote nothing";
    }

    std::string value(const std::string& key) const {
        const auto found = values.find(key);
        return found == values.end() ? "<not written>" : found->second;
    }

    MorvelRun run;
    std::map<std::string, std::string> values;
};

std::string hex_colour(COLORREF colour) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%06lX", static_cast<unsigned long>(colour));
    return text;
}

// A LOGFONT read from a font handle is the logical font as made, so the values are exact.
TEST_F(MorvelInProcess, AllControlsHoldTheDialogFont) {
    const Expected font[] = {
        {"bytes_read", "60"},  // sizeof(LOGFONTA)
        {"lfHeight", "-12"},
        {"lfWidth", "0"},
        {"lfEscapement", "0"},
        {"lfOrientation", "0"},
        {"lfWeight", "400"},
        {"lfItalic", "0"},
        {"lfUnderline", "0"},
        {"lfStrikeOut", "0"},
        {"lfCharSet", "128"},       // SHIFTJIS_CHARSET
        {"lfOutPrecision", "3"},    // OUT_STROKE_PRECIS
        {"lfClipPrecision", "2"},   // CLIP_STROKE_PRECIS
        {"lfQuality", "1"},         // DRAFT_QUALITY
        {"lfPitchAndFamily", "32"}, // FF_SWISS | DEFAULT_PITCH
        // Full-width "MS P Gothic" in code page 932.
        {"lfFaceName", "82 6C 82 72 20 82 6F 83 53 83 56 83 62 83 4E"},
    };
    for (const int id : {morvel::window::control_id::line_0_field, morvel::window::control_id::line_1_field, morvel::window::control_id::show_fields_button,
                          morvel::window::control_id::show_clock_button}) {
        for (const Expected& field : font) {
            const std::string key = "control." + std::to_string(id) + "." + field.key;
            EXPECT_EQ(value(key), field.value) << key;
        }
    }
    EXPECT_EQ(value("controls.same_font"), "1") << "the four controls hold different font handles";
}

TEST_F(MorvelInProcess, BackgroundIsASolidBrushOfTheButtonFaceColour) {
    EXPECT_EQ(value("brush.bytes_read"), std::to_string(sizeof(LOGBRUSH)));
    EXPECT_EQ(value("brush.style"), std::to_string(BS_SOLID));
    EXPECT_EQ(value("brush.colour"), value("btnface.colour"));
    // The program's process and this one share the system colours.
    EXPECT_EQ(value("btnface.colour"), hex_colour(GetSysColor(COLOR_BTNFACE)));
}

TEST_F(MorvelInProcess, ClassHasTheProgramIconAndTheArrowCursor) {
    const Expected class_values[] = {
        {"icon.present", "1"},
        {"icon.info", "1"},
        {"icon.is_icon", "1"},
        {"icon.colour_bitmap", "1"},
        {"icon.width", "32"},
        {"icon.height", "32"},
        {"small_icon.present", "1"},
        {"small_icon.info", "1"},
        {"small_icon.is_icon", "1"},
        {"cursor.is_arrow", "1"},
    };
    for (const Expected& expected : class_values) {
        EXPECT_EQ(value(expected.key), expected.value) << expected.key;
    }
}

}  // namespace
}  // namespace morvel_test
