// A host for a display DLL that drives it as LCD Smartie does: LoadLibrary from the
// displays\ folder beside the program, GetProcAddress for every name, Init, the custom
// character indexes and definitions, contrast and brightness; then every 75 ms the lines
// that changed (SetPosition(1, y) + Write), ReadKey every 250 ms; at exit the shutdown
// lines 20 ms apart, SetBacklight(false), Done, FreeLibrary. Every call is timed.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace smartie_test {

// The exports' Pascal types, as C.
struct DisplayExports {
    const char*(__stdcall* init)(std::uint8_t, std::uint8_t, const char*, std::uint8_t*) = nullptr;
    void(__stdcall* done)() = nullptr;
    void(__stdcall* set_position)(std::uint8_t, std::uint8_t) = nullptr;
    void(__stdcall* write)(const char*) = nullptr;
    void(__stdcall* custom_char)(std::uint8_t, const std::uint8_t*) = nullptr;
    std::uint8_t(__stdcall* custom_char_index)(std::uint8_t) = nullptr;
    std::uint16_t(__stdcall* read_key)() = nullptr;
    void(__stdcall* set_backlight)(std::uint8_t) = nullptr;
    void(__stdcall* set_contrast)(std::uint8_t) = nullptr;
    void(__stdcall* set_brightness)(std::uint8_t) = nullptr;
    void(__stdcall* set_gpo)(std::uint8_t, std::uint8_t) = nullptr;
    void(__stdcall* set_fan)(std::uint8_t, std::uint8_t) = nullptr;
    void(__stdcall* set_color)(std::uint8_t, std::uint8_t, std::uint8_t) = nullptr;
    void(__stdcall* power_resume)() = nullptr;
    const char*(__stdcall* driver_name)() = nullptr;
    const char*(__stdcall* usage)() = nullptr;
    const char*(__stdcall* default_parameters)() = nullptr;
};

struct InitResult {
    bool ok = false;
    std::string text;
    std::uint8_t bytes_after_ok[3] = {};  // the host's memory after its Boolean, left as it was
};

using Frame = std::vector<std::string>;  // one line per panel line, the host pads them

// The degree sign and full block the host defines at every Init, then two more.
extern const std::uint8_t startup_glyphs[4][8];

class DisplayHost {
public:
    DisplayHost() = default;
    DisplayHost(const DisplayHost&) = delete;
    DisplayHost& operator=(const DisplayHost&) = delete;
    ~DisplayHost();

    // LoadLibrary("displays\<file>") from the program's folder as the current one, or the
    // DLL at a full path.
    bool load(const char* file = "morvel-smartie.dll");
    bool load_path(const std::string& path);
    int missing_exports() const { return missing_; }
    const DisplayExports& dll() const { return dll_; }
    DWORD load_error() const { return load_error_; }

    // Init, and after a good one CustomCharIndex(1..8), CustomChar(1..4), SetContrast(127),
    // SetBrightness(127).
    InitResult start(int columns, int lines, const char* parameters);
    const std::vector<std::uint8_t>& char_indexes() const { return indexes_; }

    // One refresh: SetPosition(1, y) + Write(line) for each line that differs from the last
    // written, padded to the width. Returns the lines written.
    int refresh(const Frame& frame);
    // Refreshes every 75 ms and polls ReadKey every 250 ms for the given time; frame_at
    // gives the frame for the milliseconds passed.
    template <typename FrameAt>
    void run(int milliseconds, FrameAt frame_at) {
        const double start = now_ms();
        double next_key = start;
        for (double at = start; at - start < milliseconds; at = now_ms()) {
            refresh(frame_at(static_cast<int>(at - start)));
            if (at >= next_key) {
                poll_key();
                next_key += 250;
            }
            Sleep(75);
        }
    }
    std::uint16_t poll_key();
    // The shutdown lines 20 ms apart, SetBacklight(false), Done, FreeLibrary.
    void stop(const Frame& farewell);

    // The reports the board has taken so far: with it, each call's reports are counted, and
    // the calls that sent none are timed on their own.
    void count_reports_with(std::function<std::size_t()> counter) { reports_ = std::move(counter); }

    // The longest call so far, and its name; the longest of those that sent no report.
    double longest_call_ms() const { return longest_ms_; }
    double longest_silent_call_ms() const { return longest_silent_ms_; }
    const std::string& longest_silent_call() const { return longest_silent_name_; }
    int silent_calls() const { return silent_calls_; }
    // The calls that took longer than ms; with silent_only, of those that sent no report.
    int calls_over(double ms, bool silent_only = false) const;
    void forget_call_times() {
        longest_ms_ = longest_silent_ms_ = 0;
        longest_silent_name_.clear();
        silent_calls_ = 0;
        call_ms_.clear();
    }

    static double now_ms();

private:
    template <typename Call>
    auto timed(const char* name, Call call) {
        const std::size_t reports_before = reports_ ? reports_() : 0;
        const double before = now_ms();
        struct Timer {
            DisplayHost& host;
            const char* name;
            double before;
            std::size_t reports_before;
            ~Timer() {
                const double took = now_ms() - before;
                host.note(name, took, host.reports_ ? host.reports_() - reports_before : 1);
            }
        } timer{*this, name, before, reports_before};
        return call();
    }
    void note(const char* name, double ms, std::size_t reports);

    HMODULE module_ = nullptr;
    DisplayExports dll_;
    int missing_ = 0;
    DWORD load_error_ = 0;
    int columns_ = 16;
    Frame written_;
    std::vector<std::uint8_t> indexes_;
    std::function<std::size_t()> reports_;
    double longest_ms_ = 0;
    double longest_silent_ms_ = 0;
    std::string longest_silent_name_;
    int silent_calls_ = 0;
    struct CallTime {
        double ms;
        bool silent;
    };
    std::vector<CallTime> call_ms_;
};

}  // namespace smartie_test
