// The driver record LCDd 0.5.9 (driver API "0.5") hands to a driver module, declared here
// from the layout the loader uses on this platform: four pointers to the module's data
// symbols, one pointer per driver function in the loader's order, the module's identity,
// then the core's services. Every member is a pointer, so the layout holds on any ABI
// where function and data pointers have one size. A member out of place shifts all after
// it: the offsets are checked below.
#pragma once

#include <cstddef>

extern "C" {

struct LcddDriver;

struct LcddDriver {
    char** api_version;
    int* stay_in_foreground;
    int* supports_multiple;
    char** symbol_prefix;

    int (*init)(LcddDriver*);
    void (*close)(LcddDriver*);
    int (*width)(LcddDriver*);
    int (*height)(LcddDriver*);
    void (*clear)(LcddDriver*);
    void (*flush)(LcddDriver*);
    void (*string)(LcddDriver*, int x, int y, const char* text);
    void (*chr)(LcddDriver*, int x, int y, char code);
    const char* (*get_key)(LcddDriver*);
    void (*vbar)(LcddDriver*, int x, int y, int length, int promille, int options);
    void (*hbar)(LcddDriver*, int x, int y, int length, int promille, int options);
    void (*num)(LcddDriver*, int x, int digit);
    void (*heartbeat)(LcddDriver*, int state);
    int (*icon)(LcddDriver*, int x, int y, int icon);
    void (*cursor)(LcddDriver*, int x, int y, int type);
    void (*set_char)(LcddDriver*, int slot, unsigned char* rows);
    int (*get_free_chars)(LcddDriver*);
    int (*cellwidth)(LcddDriver*);
    int (*cellheight)(LcddDriver*);
    int (*get_contrast)(LcddDriver*);
    void (*set_contrast)(LcddDriver*, int promille);
    int (*get_brightness)(LcddDriver*, int state);
    void (*set_brightness)(LcddDriver*, int state, int promille);
    void (*backlight)(LcddDriver*, int on);
    void (*output)(LcddDriver*, int state);
    const char* (*get_info)(LcddDriver*);

    char* name;  // the module's section in the configuration
    char* filename;
    void* module_handle;
    void* private_data;

    int (*store_private_ptr)(LcddDriver*, void* data);
    short (*config_get_bool)(const char* section, const char* key, int skip, short default_value);
    long (*config_get_int)(const char* section, const char* key, int skip, long default_value);
    double (*config_get_float)(const char* section, const char* key, int skip, double default_value);
    const char* (*config_get_string)(const char* section, const char* key, int skip, const char* default_value);
    int (*config_has_section)(const char* section);
    int (*config_has_key)(const char* section, const char* key);
    int (*request_display_width)();
    int (*request_display_height)();
};

// LCDd's own log; the module leaves it undefined and the server's symbol serves it.
void report(int level, const char* format, ...);

}  // extern "C"

namespace morvel::lcdd {

enum ReportLevel { critical = 0, error = 1, warning = 2, notice = 3, info = 4, debug = 5 };

// What the core passes to cursor().
enum CursorType { cursor_off = 0, cursor_default_on = 1, cursor_block = 4, cursor_under = 5 };

// The icons the core asks for; the rest it draws itself when icon() says -1.
enum IconCode {
    icon_block_filled = 0x100,
    icon_heart_open = 0x108,
    icon_heart_filled = 0x109,
    icon_arrow_up = 0x110,
    icon_arrow_down = 0x111,
    icon_arrow_left = 0x112,
    icon_arrow_right = 0x113,
    icon_checkbox_off = 0x120,
    icon_checkbox_on = 0x121,
    icon_checkbox_gray = 0x122,
    icon_ellipsis = 0x130,
};

}  // namespace morvel::lcdd

// As measured with a probe module loaded by LCDd 0.5.9 on x86-64.
static_assert(sizeof(void*) != 8 || offsetof(LcddDriver, name) == 0xF0);
static_assert(sizeof(void*) != 8 || offsetof(LcddDriver, store_private_ptr) == 0x110);
static_assert(sizeof(void*) != 8 || offsetof(LcddDriver, config_get_string) == 0x130);
