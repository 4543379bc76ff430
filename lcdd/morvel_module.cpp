// morvel.so: the LCDd driver module for the HD44780 panel on a USB-IO board. LCDd draws
// each frame into the panel display (clear, then the widgets), and the display sends the
// difference at flush. Coordinates from the core are 1-based; the display's are 0-based.
// LCDd is a C program: the module loads no C++ runtime into it. Nothing throws, and the
// module object of each section lives in storage from malloc.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>
#include <optional>
#include <string_view>

#include "big_digits.h"
#include "board_presence.h"
#include "unopenable_board.h"
#include "lcdd_driver.h"
#include "morvel_settings.h"
#include "panel_display.h"
#include "panel_text.h"

#define MORVEL_EXPORT extern "C" __attribute__((visibility("default")))

#define MORVEL_EXPORTED_DATA __attribute__((visibility("default")))

extern "C" {
MORVEL_EXPORTED_DATA char* api_version = const_cast<char*>("0.5");
MORVEL_EXPORTED_DATA int stay_in_foreground = 0;
// Several sections may load the module, each with its own board: every flush selects its
// board's row in the library before it writes.
MORVEL_EXPORTED_DATA int supports_multiple = 1;
MORVEL_EXPORTED_DATA char* symbol_prefix = const_cast<char*>("morvel_");
}

namespace lcdd = morvel::lcdd;
namespace panel = morvel::panel;
namespace panel_text = morvel::panel_text;

namespace {

using lcdd::BoardPresence;
using lcdd::Clock;

void tell(int level, std::string_view message) {
    report(level, "%.*s", static_cast<int>(message.size()), message.data());
}

struct Module {
    Module(const lcdd::Settings& settings)
        : presence(settings.board, tell, {morvel::board_list::find_in_one_walk}),
          display(settings.geometry, presence, panel::PanelBus(settings.board)),
          latin1(settings.latin1),
          refresh(std::chrono::milliseconds(settings.refresh_ms)) {
        display.bus().set_delay_mult(settings.delay_mult);
    }

    BoardPresence presence;
    panel::Display display;
    bool latin1;
    Clock::duration refresh;  // zero: never
    Clock::time_point next_refresh{};
    bool flushing = false;
    char info[96] = {};
};

// The core's 1-based place as the display's 0-based one. A client may send any int: the
// least stays the least, off the panel, rather than overflow.
int zero_based(int place) {
    return place == std::numeric_limits<int>::min() ? place : place - 1;
}

Module& module_of(LcddDriver* driver) {
    return *static_cast<Module*>(driver->private_data);
}

const char* setting(LcddDriver* driver, const char* key, const char* fallback) {
    const char* value = driver->config_get_string(driver->name, key, 0, fallback);
    return value != nullptr ? value : fallback;
}

std::optional<panel::Icon> panel_icon(int code) {
    switch (code) {
    case lcdd::icon_block_filled: return panel::Icon::block_filled;
    case lcdd::icon_heart_open: return panel::Icon::heart_open;
    case lcdd::icon_heart_filled: return panel::Icon::heart_filled;
    case lcdd::icon_arrow_up: return panel::Icon::arrow_up;
    case lcdd::icon_arrow_down: return panel::Icon::arrow_down;
    case lcdd::icon_arrow_left: return panel::Icon::arrow_left;
    case lcdd::icon_arrow_right: return panel::Icon::arrow_right;
    case lcdd::icon_checkbox_off: return panel::Icon::checkbox_off;
    case lcdd::icon_checkbox_on: return panel::Icon::checkbox_on;
    case lcdd::icon_checkbox_gray: return panel::Icon::checkbox_gray;
    case lcdd::icon_ellipsis: return panel::Icon::ellipsis;
    default: return std::nullopt;
    }
}

}  // namespace

MORVEL_EXPORT const char* morvel_get_info(LcddDriver* driver) noexcept;

MORVEL_EXPORT int morvel_init(LcddDriver* driver) noexcept {
    // LCDd fills each function slot from this module's own symbols, get_info last. LCDd
    // built from sources after 0.5.9 puts pbar after hbar and still says API "0.5": there
    // the slot read as get_info holds another function, and every member after it, the
    // section's name and the core's services, is one pointer off. Nothing of it is read.
    if (driver->get_info != &morvel_get_info) {
        report(lcdd::critical,
               "morvel: this LCDd's driver record is not laid out as the module was built for (LCDd 0.5.9, driver "
               "API 0.5, no pbar); use the module with the LCDd it was built for");
        return -1;
    }
    lcdd::Settings settings;
    // Each value is parsed before the next is asked for: the core's buffer serves the next
    // call too, and a problem keeps its own copy of the value.
    const struct {
        const char* key;
        const char* fallback;
        lcdd::Problem (*parse)(std::string_view, lcdd::Settings&);
    } keys[] = {
        {"Size", lcdd::default_size.data(), lcdd::parse_size},
        {"Board", "0", lcdd::parse_board},
        {"CharMap", "none", lcdd::parse_charmap},
        {"Refresh", "0", lcdd::parse_refresh},
        {"DelayMult", "1", lcdd::parse_delay_mult},
    };
    for (const auto& key : keys) {
        const lcdd::Problem problem = key.parse(setting(driver, key.key, key.fallback), settings);
        if (!problem.view().empty()) {
            report(lcdd::error, "%s: %.*s", driver->name, static_cast<int>(problem.view().size()),
                   problem.view().data());
            return -1;
        }
    }
    // Each section has a module object of its own, released in close.
    void* storage = std::malloc(sizeof(Module));
    if (storage == nullptr) {
        report(lcdd::critical, "%s: out of memory", driver->name);
        return -1;
    }
    auto* module = new (storage) Module(settings);
    driver->store_private_ptr(driver, module);
    std::snprintf(module->info, sizeof module->info, "HD44780 panel %dx%d on a USB-IO board (row %d)",
                  settings.geometry.columns, settings.geometry.lines, settings.board);
    module->presence.start(Clock::now());
    return 0;
}

MORVEL_EXPORT void morvel_close(LcddDriver* driver) noexcept {
    if (driver->private_data == nullptr) {
        return;
    }
    Module* module = &module_of(driver);
    module->presence.stop();
    module->~Module();
    std::free(module);
    driver->store_private_ptr(driver, nullptr);
}

MORVEL_EXPORT int morvel_width(LcddDriver* driver) noexcept {
    return module_of(driver).display.geometry().columns;
}

MORVEL_EXPORT int morvel_height(LcddDriver* driver) noexcept {
    return module_of(driver).display.geometry().lines;
}

MORVEL_EXPORT int morvel_cellwidth(LcddDriver*) noexcept {
    return 5;
}

MORVEL_EXPORT int morvel_cellheight(LcddDriver*) noexcept {
    return panel::glyph_rows;
}

MORVEL_EXPORT void morvel_clear(LcddDriver* driver) noexcept {
    module_of(driver).display.clear();
}

// The protocol is 8-bit: the client's bytes are the panel's character codes, or Latin-1
// with CharMap=latin1.
MORVEL_EXPORT void morvel_string(LcddDriver* driver, int x, int y, const char* text) noexcept {
    Module& module = module_of(driver);
    if (!module.latin1) {
        module.display.write(zero_based(x), zero_based(y), text);
        return;
    }
    // Mapped a piece at a time; the display clips each piece to the frame.
    const int columns = module.display.geometry().columns;
    char piece[64];
    std::int64_t column = zero_based(x);
    for (const char* next = text; *next != '\0' && column < columns;) {
        std::size_t length = 0;
        for (; length < sizeof piece && next[length] != '\0'; ++length) {
            piece[length] = static_cast<char>(panel_text::latin1_code(static_cast<std::uint8_t>(next[length])));
        }
        module.display.write(static_cast<int>(column), zero_based(y), std::string_view(piece, length));
        next += length;
        column += static_cast<std::int64_t>(length);
    }
}

MORVEL_EXPORT void morvel_chr(LcddDriver* driver, int x, int y, char code) noexcept {
    Module& module = module_of(driver);
    const auto byte = static_cast<std::uint8_t>(code);
    module.display.put(zero_based(x), zero_based(y), module.latin1 ? panel_text::latin1_code(byte) : byte);
}

// A big digit (0 to 9, 10 the colon) over every line from column x; lcdproc's clock sends
// 11 to take the colon away, and the core clears the frame first, so anything else draws
// nothing.
MORVEL_EXPORT void morvel_num(LcddDriver* driver, int x, int value) noexcept {
    panel::big_digits::draw(module_of(driver).display, zero_based(x), value);
}

MORVEL_EXPORT void morvel_hbar(LcddDriver* driver, int x, int y, int length, int promille, int) noexcept {
    module_of(driver).display.hbar(zero_based(x), zero_based(y), length, promille);
}

MORVEL_EXPORT void morvel_vbar(LcddDriver* driver, int x, int y, int length, int promille, int) noexcept {
    module_of(driver).display.vbar(zero_based(x), zero_based(y), length, promille);
}

// -1 for what the panel cannot draw: the core puts in characters of its own.
MORVEL_EXPORT int morvel_icon(LcddDriver* driver, int x, int y, int icon) noexcept {
    const std::optional<panel::Icon> drawn = panel_icon(icon);
    if (!drawn || !module_of(driver).display.icon(zero_based(x), zero_based(y), *drawn)) {
        return -1;
    }
    return 0;
}

MORVEL_EXPORT void morvel_cursor(LcddDriver* driver, int x, int y, int type) noexcept {
    panel::Cursor cursor = panel::Cursor::off;
    if (type == lcdd::cursor_block || type == lcdd::cursor_default_on) {
        cursor = panel::Cursor::block;
    } else if (type == lcdd::cursor_under) {
        cursor = panel::Cursor::underline;
    }
    module_of(driver).display.set_cursor(cursor, zero_based(x), zero_based(y));
}

MORVEL_EXPORT void morvel_set_char(LcddDriver* driver, int slot, unsigned char* rows) noexcept {
    if (rows == nullptr) {
        return;
    }
    // The display keeps each row's five dots and drops the bits above them.
    panel::GlyphRows glyph{};
    std::copy_n(rows, panel::glyph_rows, glyph.begin());
    module_of(driver).display.define_character(slot, glyph);
}

MORVEL_EXPORT int morvel_get_free_chars(LcddDriver*) noexcept {
    return panel::custom_slots;
}

// Only the changed cells go out. While the board is away the frame waits; the first
// flush after its return starts the panel and writes the whole current frame. With
// Refresh, the first flush after each period does the same, to heal a panel that took in
// garbage.
//
// LCDd draws its goodbye and flushes from its SIGTERM handler, which may interrupt a
// flush halfway (the panel start, a transfer between its control write and its byte): the
// panel's state is then unknown, so that flush starts the panel again and writes it all.
MORVEL_EXPORT void morvel_flush(LcddDriver* driver) noexcept {
    Module& module = module_of(driver);
    if (module.flushing) {
        report(lcdd::info, "morvel: a flush was interrupted; the panel starts again");
        module.display.forget_panel();
    }
    // After a failed write (a board that stalls makes each wait for the system's timeout)
    // the board is tried again once a second, not at every frame.
    if (module.display.waiting_to_retry()) {
        return;
    }
    module.flushing = true;
    if (!module.presence.ready(Clock::now())) {
        module.flushing = false;
        return;
    }
    if (module.refresh > Clock::duration::zero()) {
        const Clock::time_point now = Clock::now();
        if (now >= module.next_refresh) {
            module.display.rewrite_all();
            module.next_refresh = now + module.refresh;
        }
    }
    if (!module.display.flush()) {
        module.presence.lose(morvel::board_list::write_failed(module.display.bus().failure()));
    } else if (!module.presence.answers(Clock::now())) {
        module.display.forget_panel();
    }
    module.flushing = false;
}

MORVEL_EXPORT const char* morvel_get_info(LcddDriver* driver) noexcept {
    return module_of(driver).info;
}
