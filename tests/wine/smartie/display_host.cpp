/*
 * Plays the host of a display driver DLL and measures how the driver behaves. A load binds the
 * driver's entry points, start initialises it and sends the glyphs, refresh and poll_key are the
 * running phase, and stop says farewell and unloads. That order matters: the calls go through
 * pointers filled by the load, and refresh compares against the lines and width that start sets
 * up. The driver calls run inside timed, and note gathers the figures that calls_over counts.
 */
#include "display_host.h"

#include <algorithm>

namespace smartie_test {

const std::uint8_t startup_glyphs[4][8] = {
    {0x0C, 0x12, 0x12, 0x0C, 0x00, 0x00, 0x00, 0x00},  // degree sign
    {0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F},  // full block
    {0x00, 0x0A, 0x1F, 0x1F, 0x0E, 0x04, 0x00, 0x00},  // heart
    {0xE4, 0xEE, 0xF5, 0xE4, 0xE4, 0xE4, 0xE4, 0xE0},  // arrow, with bits above the five dots
};

namespace {

// A missing name leaves a null pointer and raises the count instead of ending the search, so one
// load tallies all the absent entry points.
template <typename Function>
void look_up(HMODULE module, const char* name, Function& function, int& missing) {
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    if (function == nullptr) {
        ++missing;
    }
}

// Keeps the trailing backslash: "C:\t\a.exe" gives "C:\t\". Without a backslash, npos + 1 wraps to
// 0 and the result is empty.
std::string program_folder() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

}  // namespace

// Only unloads, without calling Done; after stop the handle is null and nothing is freed twice.
DisplayHost::~DisplayHost() {
    if (module_ != nullptr) {
        FreeLibrary(module_);
    }
}

double DisplayHost::now_ms() {
    LARGE_INTEGER count;
    LARGE_INTEGER frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    // Converted to double before dividing, so fractions of a millisecond survive: 25,000 counts at
    // 10,000,000 a second give 2.5.
    return static_cast<double>(count.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

int DisplayHost::calls_over(double ms, bool silent_only) const {
    int over = 0;
    for (const CallTime& call : call_ms_) {
        // Strictly over the limit: with a limit of 10, silent calls of 10 and 12 ms and a
        // reporting one of 15 ms count as 2, or as 1 with silent_only.
        over += call.ms > ms && (call.silent || !silent_only);
    }
    return over;
}

// A call that caused no reports is silent. On a tie for the longest silent call, the earlier name
// stays.
void DisplayHost::note(const char* name, double ms, std::size_t reports) {
    call_ms_.push_back({ms, reports == 0});
    longest_ms_ = std::max(longest_ms_, ms);
    if (reports == 0) {
        ++silent_calls_;
        if (ms > longest_silent_ms_) {
            longest_silent_ms_ = ms;
            longest_silent_name_ = name;
        }
    }
}

bool DisplayHost::load(const char* file) {
    // Changes the current directory for the whole process, not just for this load.
    SetCurrentDirectoryA(program_folder().c_str());
    return load_path(std::string("displays\\") + file);
}

// False means either that the DLL did not load, with the reason in load_error_, or that entry
// points are missing; in the second case the module stays loaded until the destructor.
bool DisplayHost::load_path(const std::string& path) {
    module_ = LoadLibraryA(path.c_str());
    if (module_ == nullptr) {
        load_error_ = GetLastError();
        return false;
    }
    look_up(module_, "DISPLAYDLL_Init", dll_.init, missing_);
    look_up(module_, "DISPLAYDLL_Done", dll_.done, missing_);
    look_up(module_, "DISPLAYDLL_SetPosition", dll_.set_position, missing_);
    look_up(module_, "DISPLAYDLL_Write", dll_.write, missing_);
    look_up(module_, "DISPLAYDLL_CustomChar", dll_.custom_char, missing_);
    look_up(module_, "DISPLAYDLL_CustomCharIndex", dll_.custom_char_index, missing_);
    look_up(module_, "DISPLAYDLL_ReadKey", dll_.read_key, missing_);
    look_up(module_, "DISPLAYDLL_SetBacklight", dll_.set_backlight, missing_);
    look_up(module_, "DISPLAYDLL_SetContrast", dll_.set_contrast, missing_);
    look_up(module_, "DISPLAYDLL_SetBrightness", dll_.set_brightness, missing_);
    look_up(module_, "DISPLAYDLL_SetGPO", dll_.set_gpo, missing_);
    look_up(module_, "DISPLAYDLL_SetFan", dll_.set_fan, missing_);
    look_up(module_, "DISPLAYDLL_SetColor", dll_.set_color, missing_);
    look_up(module_, "DISPLAYDLL_PowerResume", dll_.power_resume, missing_);
    look_up(module_, "DISPLAYDLL_DriverName", dll_.driver_name, missing_);
    look_up(module_, "DISPLAYDLL_Usage", dll_.usage, missing_);
    look_up(module_, "DISPLAYDLL_DefaultParameters", dll_.default_parameters, missing_);
    return missing_ == 0;
}

InitResult DisplayHost::start(int columns, int lines, const char* parameters) {
    columns_ = columns;
    // Empty strings differ from any padded line, so the first refresh writes each line it is
    // given.
    written_.assign(static_cast<std::size_t>(lines), std::string());
    // The host's Boolean and whatever lies after it in its memory.
    std::uint8_t memory[4] = {0, 0xA5, 0xA5, 0xA5};
    InitResult result;
    std::string text = timed("Init", [&] {
        return std::string(dll_.init(static_cast<std::uint8_t>(columns), static_cast<std::uint8_t>(lines), parameters,
                                     memory));
    });
    result.ok = memory[0] != 0;
    result.text = text;
    // Shows whether Init wrote past its one-byte Boolean: a four-byte 1 would turn these three
    // bytes from 0xA5 to 0.
    for (int i = 0; i < 3; ++i) {
        result.bytes_after_ok[i] = memory[1 + i];
    }
    if (!result.ok) {
        return result;
    }
    indexes_.clear();
    for (std::uint8_t index = 1; index <= 8; ++index) {
        indexes_.push_back(timed("CustomCharIndex", [&] { return dll_.custom_char_index(index); }));
    }
    for (std::uint8_t chr = 1; chr <= 4; ++chr) {
        timed("CustomChar", [&] { dll_.custom_char(chr, startup_glyphs[chr - 1]); return 0; });
    }
    timed("SetContrast", [&] { dll_.set_contrast(127); return 0; });
    timed("SetBrightness", [&] { dll_.set_brightness(127); return 0; });
    return result;
}

int DisplayHost::refresh(const Frame& frame) {
    int written = 0;
    for (std::size_t y = 0; y < frame.size() && y < written_.size(); ++y) {
        std::string line = frame[y];
        // Padding wipes what a longer earlier text left: at 16 columns "Hi" goes out with 14
        // spaces. Longer lines are cut.
        line.resize(static_cast<std::size_t>(columns_), ' ');
        if (line == written_[y]) {
            continue;
        }
        timed("SetPosition", [&] { dll_.set_position(1, static_cast<std::uint8_t>(y + 1)); return 0; });
        timed("Write", [&] { dll_.write(line.c_str()); return 0; });
        written_[y] = line;
        ++written;
    }
    return written;
}

std::uint16_t DisplayHost::poll_key() {
    return timed("ReadKey", [&] { return dll_.read_key(); });
}

// Unlike refresh, sends every farewell line even if it is already showing. The pause lies outside
// the timed calls, so it does not count against the driver.
void DisplayHost::stop(const Frame& farewell) {
    for (std::size_t y = 0; y < farewell.size(); ++y) {
        std::string line = farewell[y];
        line.resize(static_cast<std::size_t>(columns_), ' ');
        timed("SetPosition", [&] { dll_.set_position(1, static_cast<std::uint8_t>(y + 1)); return 0; });
        timed("Write", [&] { dll_.write(line.c_str()); return 0; });
        Sleep(20);
    }
    timed("SetBacklight", [&] { dll_.set_backlight(0); return 0; });
    timed("Done", [&] { dll_.done(); return 0; });
    FreeLibrary(module_);
    // The pointers in dll_ now lead into unloaded code, so another load must come before any
    // further driver call.
    module_ = nullptr;
}

}  // namespace smartie_test
