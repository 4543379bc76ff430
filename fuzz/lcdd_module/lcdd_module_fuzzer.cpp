// Any bytes as LCDd's core calling the module's morvel_* entry points with a driver record
// of this target's making, over the library core, the simulated bus and the emulated
// board at a size from the input: strings, characters, bars, icons, the cursor, custom
// characters and flushes at 1-based places and of lengths the core passes on from its
// clients (off the panel on every side, as far as an int goes). After every flush the
// panel must show what was asked (panel_calls.h), as for the display itself; init must
// give the size asked for, close must leave the record as it found it.
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "lcdd_driver.h"
#include "panel_calls.h"

extern "C" {
int morvel_init(LcddDriver*);
void morvel_close(LcddDriver*);
int morvel_width(LcddDriver*);
int morvel_height(LcddDriver*);
int morvel_cellwidth(LcddDriver*);
int morvel_cellheight(LcddDriver*);
void morvel_clear(LcddDriver*);
void morvel_flush(LcddDriver*);
void morvel_string(LcddDriver*, int x, int y, const char* text);
void morvel_chr(LcddDriver*, int x, int y, char code);
void morvel_hbar(LcddDriver*, int x, int y, int length, int promille, int options);
void morvel_vbar(LcddDriver*, int x, int y, int length, int promille, int options);
int morvel_icon(LcddDriver*, int x, int y, int icon);
void morvel_cursor(LcddDriver*, int x, int y, int type);
void morvel_set_char(LcddDriver*, int slot, unsigned char* rows);
int morvel_get_free_chars(LcddDriver*);
const char* morvel_get_info(LcddDriver*);

// LCDd's log, which the server serves the module.
void report(int, const char*, ...) {}
}

namespace {

namespace panel = morvel::panel;
namespace lcdd = morvel::lcdd;
using fuzz_calls::violated;

// The section's keys as this run's configuration has them.
std::string configured_size;

const char* config_string(const char*, const char* key, int, const char* fallback) {
    return std::strcmp(key, "Size") == 0 ? configured_size.c_str() : fallback;
}
int store_private(LcddDriver* driver, void* data) {
    driver->private_data = data;
    return 0;
}
short config_bool(const char*, const char*, int, short fallback) { return fallback; }
long config_int(const char*, const char*, int, long fallback) { return fallback; }
double config_float(const char*, const char*, int, double fallback) { return fallback; }
int config_none(const char*) { return 0; }
int config_no_key(const char*, const char*) { return 0; }
int no_request() { return 0; }

// The core's places are 1-based; 0-based INT_MAX has no 1-based int, and stands for the
// farthest place off the panel there is, INT_MIN.
int one_based(int place) {
    return place == INT_MAX ? INT_MIN : place + 1;
}

int lcdd_icon(panel::Icon icon) {
    switch (icon) {
    case panel::Icon::block_filled: return lcdd::icon_block_filled;
    case panel::Icon::heart_open: return lcdd::icon_heart_open;
    case panel::Icon::heart_filled: return lcdd::icon_heart_filled;
    case panel::Icon::arrow_up: return lcdd::icon_arrow_up;
    case panel::Icon::arrow_down: return lcdd::icon_arrow_down;
    case panel::Icon::arrow_left: return lcdd::icon_arrow_left;
    case panel::Icon::arrow_right: return lcdd::icon_arrow_right;
    case panel::Icon::checkbox_off: return lcdd::icon_checkbox_off;
    case panel::Icon::checkbox_on: return lcdd::icon_checkbox_on;
    case panel::Icon::checkbox_gray: return lcdd::icon_checkbox_gray;
    case panel::Icon::ellipsis: return lcdd::icon_ellipsis;
    }
    return 0;
}

class ModuleUnderTest final : public fuzz_calls::PanelUnderTest {
public:
    explicit ModuleUnderTest(LcddDriver& driver) : driver_(driver) {}

    void write(int column, int line, std::string_view codes) override {
        const std::string text(codes);
        morvel_string(&driver_, one_based(column), one_based(line), text.c_str());
    }
    void put(int column, int line, std::uint8_t code) override {
        morvel_chr(&driver_, one_based(column), one_based(line), static_cast<char>(code));
    }
    void clear() override { morvel_clear(&driver_); }
    void define(int slot, const panel::GlyphRows& rows) override {
        unsigned char copy[panel::glyph_rows];
        std::copy(rows.begin(), rows.end(), copy);
        morvel_set_char(&driver_, slot, copy);
    }
    void bar(int column, int line, int length, int promille, bool vertical) override {
        (vertical ? morvel_vbar : morvel_hbar)(&driver_, one_based(column), one_based(line), length, promille, 0);
    }
    bool icon(int column, int line, panel::Icon icon) override {
        return morvel_icon(&driver_, one_based(column), one_based(line), lcdd_icon(icon)) == 0;
    }
    void cursor(panel::Cursor cursor, int column, int line) override {
        const int type = cursor == panel::Cursor::underline ? lcdd::cursor_under
                         : cursor == panel::Cursor::block   ? lcdd::cursor_block
                                                            : lcdd::cursor_off;
        morvel_cursor(&driver_, one_based(column), one_based(line), type);
    }
    bool flush() override {
        morvel_flush(&driver_);
        return true;  // the core is told nothing: the panel shows whether it went out
    }
    std::optional<std::uint8_t> wanted(int, int) const override { return std::nullopt; }
    // A board lost stays lost for a second of the module's clock, longer than a run.
    bool survives_cuts() const override { return false; }
    void forget() override {}

private:
    LcddDriver& driver_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_calls::Input in(data, size);
    const panel::Geometry geometry = fuzz_calls::geometry_from(in);
    configured_size = std::to_string(geometry.columns) + "x" + std::to_string(geometry.lines);
    fuzz_calls::EmulatedBoard board(geometry);

    LcddDriver driver{};
    char name[] = "morvel";
    driver.name = name;
    driver.get_info = morvel_get_info;  // filled by the loader, as LCDd does
    driver.store_private_ptr = store_private;
    driver.config_get_bool = config_bool;
    driver.config_get_int = config_int;
    driver.config_get_float = config_float;
    driver.config_get_string = config_string;
    driver.config_has_section = config_none;
    driver.config_has_key = config_no_key;
    driver.request_display_width = no_request;
    driver.request_display_height = no_request;
    if (morvel_init(&driver) != 0 || driver.private_data == nullptr) {
        violated("init refused a size it supports");
    }
    if (morvel_width(&driver) != geometry.columns || morvel_height(&driver) != geometry.lines ||
        morvel_cellwidth(&driver) != 5 || morvel_cellheight(&driver) != panel::glyph_rows ||
        morvel_get_free_chars(&driver) != panel::custom_slots) {
        violated("init gave another size than the one configured");
    }
    ModuleUnderTest module(driver);
    fuzz_calls::CallPlayer(geometry, board).play(in, module);
    morvel_close(&driver);
    if (driver.private_data != nullptr) {
        violated("close left its data in the record");
    }
    return 0;
}
