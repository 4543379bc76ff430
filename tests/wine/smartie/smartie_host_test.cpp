// morvel-smartie.dll driven as LCD Smartie drives it, over the virtual board: loaded from
// displays\ (the virtual tessel.dll beside it, the shipped one beside this program as a
// decoy), the panel read back by replaying the board's trace into an emulated board, the
// reports of each refresh counted, the board pulled out and back, every call timed.
// Each case runs in a process of its own (the build registers one test per case): the
// virtual board lives as long as its DLL, and is set up from the environment at its first
// listing.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "display_host.h"
#include "panel_frames.h"
#include "temporary_file.h"
#include "trace_player.h"
#include "traced_reports.h"
#include "usbio_board.h"

namespace {

using smartie_test::DisplayHost;
using smartie_test::Frame;
using test_support::PanelSize;

std::string program_path() {
    char path[MAX_PATH];
    return std::string(path, GetModuleFileNameA(nullptr, path, MAX_PATH));
}

std::string program_folder() {
    const std::string path = program_path();
    return path.substr(0, path.find_last_of('\\') + 1);
}

// A run's trace file, named by the test, set for the virtual board before its first report.
std::string traced_run(const char* name, const char* unplug = nullptr, const char* glass = nullptr) {
    const std::string trace = win32_test::temporary_folder() + "smartie_" + name + ".txt";
    DeleteFileA(trace.c_str());
    SetEnvironmentVariableA("TESSEL_VIRTUAL_TRACE", trace.c_str());
    SetEnvironmentVariableA("TESSEL_VIRTUAL_UNPLUG", unplug);
    SetEnvironmentVariableA("TESSEL_VIRTUAL_SIZE", glass);
    return trace;
}

std::vector<std::vector<std::uint8_t>> reports_of(const std::string& trace) {
    std::vector<std::vector<std::uint8_t>> reports;
    for (const morvel_test::TracedReport& report : morvel_test::read_traced_reports(trace)) {
        reports.push_back(report.bytes);
    }
    return reports;
}

// The emulated board after every report of the trace, from power on.
sim::UsbIoBoard board_after(const std::string& trace) {
    sim::UsbIoBoard board;
    for (const std::vector<std::uint8_t>& report : reports_of(trace)) {
        sim::play_report(board, report);
    }
    return board;
}

Frame panel_frame(const std::string& trace, PanelSize size) {
    const sim::UsbIoBoard board = board_after(trace);
    Frame frame;
    for (int line = 0; line < size.lines; ++line) {
        frame.push_back(test_support::line_codes(board, size, line));
    }
    return frame;
}

std::string module_path(const char* name) {
    char path[MAX_PATH] = "";
    const HMODULE module = GetModuleHandleA(name);
    return module != nullptr ? std::string(path, GetModuleFileNameA(module, path, MAX_PATH)) : std::string();
}

std::string clock_line(int milliseconds) {
    char line[32];
    std::snprintf(line, sizeof line, "up %6.1f s", milliseconds / 1000.0);
    return line;
}

// Another host in a process of its own (this program with --init-once): Init, its text
// into a file, then, when it took the display, Done after holding it for hold_ms. It gets
// no trace of its own: its virtual board is not this one's.
struct OtherHost {
    HANDLE process = nullptr;
    std::string out;
    DWORD code = 0;
    std::string text;
};

OtherHost start_other_host(const char* parameters, int hold_ms = 0) {
    OtherHost host;
    host.out = win32_test::make_temporary_file("smh");
    std::string command = "\"" + program_path() + "\" --init-once \"" + host.out + "\" " + parameters + " " +
                          std::to_string(hold_ms);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    char trace[MAX_PATH];
    const DWORD trace_length = GetEnvironmentVariableA("TESSEL_VIRTUAL_TRACE", trace, MAX_PATH);
    SetEnvironmentVariableA("TESSEL_VIRTUAL_TRACE", nullptr);
    if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        CloseHandle(process.hThread);
        host.process = process.hProcess;
    }
    if (trace_length > 0 && trace_length < MAX_PATH) {
        SetEnvironmentVariableA("TESSEL_VIRTUAL_TRACE", trace);
    }
    return host;
}

std::string file_text(const std::string& path) {
    std::string text;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char part[600];
        text.assign(part, std::fread(part, 1, sizeof part, file));
        std::fclose(file);
    }
    return text;
}

// Until its Init has answered.
bool answered(const OtherHost& host) {
    for (int waited = 0; waited < 30000; waited += 20) {
        if (!file_text(host.out).empty()) {
            return true;
        }
        Sleep(20);
    }
    return false;
}

OtherHost& finish(OtherHost& host) {
    if (host.process == nullptr) {
        host.code = 1000;
        return host;
    }
    WaitForSingleObject(host.process, 30000);
    GetExitCodeProcess(host.process, &host.code);
    CloseHandle(host.process);
    host.process = nullptr;
    host.text = file_text(host.out);
    DeleteFileA(host.out.c_str());
    return host;
}

OtherHost second_host(const char* parameters) {
    OtherHost host = start_other_host(parameters);
    return finish(host);
}

// A call that sends nothing returns within a few milliseconds, board or none: the host's
// window stays responsive. (A call that sends reports takes what the board takes for them.)
// On a busy machine a thread may lose the processor for longer now and then, so a test of
// many calls allows two over it; a look for the board in the host's thread, once a second,
// would put one over it every second (five in the 5.5 s of the shipped library's run).
constexpr double quick_ms = 5;
constexpr int preempted_calls = 2;

// Counts each call's reports from the trace.
void count_reports(DisplayHost& host, const std::string& trace) {
    host.count_reports_with([trace] { return reports_of(trace).size(); });
}

TEST(SmartieHost, LoadsFromDisplaysWithItsOwnTesselAndAnswersTheSetupScreen) {
    traced_run("setup");
    DisplayHost host;
    ASSERT_TRUE(host.load()) << "LoadLibrary error " << host.load_error() << ", missing " << host.missing_exports();
    EXPECT_EQ(std::string(host.dll().driver_name()), "MORVEL USB-IO HD44780 panel");
    EXPECT_EQ(std::string(host.dll().default_parameters()), "board=0");
    EXPECT_NE(std::string(host.dll().usage()).find("board="), std::string::npos);

    const smartie_test::InitResult init = host.start(16, 2, "board=0");
    ASSERT_TRUE(init.ok) << init.text;
    EXPECT_EQ(init.text, "MORVEL panel 16x2 on its USB-IO board");
    // One byte written: the host's Boolean.
    EXPECT_EQ(init.bytes_after_ok[0], 0xA5);
    EXPECT_EQ(init.bytes_after_ok[2], 0xA5);
    EXPECT_EQ(host.char_indexes(), (std::vector<std::uint8_t>{8, 9, 10, 11, 12, 13, 14, 15}));
    // The tessel.dll beside the display DLL, not the one beside the program.
    EXPECT_EQ(module_path("tessel.dll"), program_folder() + "displays\\tessel.dll");
    EXPECT_EQ(host.poll_key(), 0xFF00);
    host.stop({"bye", ""});
}

TEST(SmartieHost, RefusesWhatItCannotShowOrRead) {
    traced_run("refusals");
    DisplayHost host;
    ASSERT_TRUE(host.load());
    struct Case {
        int columns;
        int lines;
        const char* parameters;
        const char* text;
    };
    const Case cases[] = {
        {16, 1, "board=0", "the panel cannot be 16x1: it is 2 or 4 lines of 8 to 40 columns, at most 80 cells "
                           "(16x2, 20x2, 24x2, 40x2, 16x4, 20x4)"},
        {40, 4, "", "the panel cannot be 40x4: it is 2 or 4 lines of 8 to 40 columns, at most 80 cells "
                    "(16x2, 20x2, 24x2, 40x2, 16x4, 20x4)"},
        {16, 2, "COM1", "cannot read the parameter \"COM1\"; board=B: the USB-IO board, a row from 0 (default 0) or "
                        "its device path as morvel-lcd list shows it"},
        {16, 2, "board=99", "board=99 is neither a row from 0 to 63 nor a device path (\\\\?\\hid#...)"},
        {16, 2, "board=usb1", "board=usb1 is neither a row from 0 to 63 nor a device path (\\\\?\\hid#...)"},
    };
    for (const Case& c : cases) {
        const smartie_test::InitResult init = host.start(c.columns, c.lines, c.parameters);
        EXPECT_FALSE(init.ok) << c.parameters;
        EXPECT_EQ(init.text, c.text);
    }
    // Nothing reached the board, and a good Init after them works.
    EXPECT_EQ(reports_of(win32_test::temporary_folder() + "smartie_refusals.txt").size(), 0u);
    EXPECT_TRUE(host.start(20, 2, "  board=0  ").ok);
    host.stop({});
}

TEST(SmartieHost, ShowsTheLinesWithTheFewestReportsAndTheCustomCharacters) {
    const std::string trace = traced_run("lines");
    DisplayHost host;
    ASSERT_TRUE(host.load());
    ASSERT_TRUE(host.start(16, 2, "board=0").ok);
    // The virtual board's window comes up at the first listing, within Init.
    host.forget_call_times();
    // Character 1 (the degree sign) is code 8 in the host's lines; 0xB1 0xB2 halfwidth
    // katakana in code page 932, the ROM's own codes.
    EXPECT_EQ(host.refresh({"CPU 42\x08" "C", "\xB1\xB2 12:00:00"}), 2);
    const Frame shown = panel_frame(trace, {16, 2});
    EXPECT_EQ(shown, (Frame{"CPU 42\x08" "C        ", "\xB1\xB2 12:00:00     "}));
    const sim::UsbIoBoard board = board_after(trace);
    for (int row = 0; row < 8; ++row) {
        EXPECT_EQ(board.panel().cgram()[static_cast<std::size_t>(row)], smartie_test::startup_glyphs[0][row]) << row;
    }

    // A clock tick changes one digit: the address and the character, each with its
    // control image.
    const std::size_t before = reports_of(trace).size();
    EXPECT_EQ(host.refresh({"CPU 42\x08" "C", "\xB1\xB2 12:00:01"}), 1);
    EXPECT_EQ(reports_of(trace).size() - before, 4u);
    // A line written again unchanged sends nothing.
    const std::size_t settled = reports_of(trace).size();
    host.dll().set_position(1, 1);
    host.dll().write("CPU 42\x08" "C        ");
    EXPECT_EQ(reports_of(trace).size(), settled);

    // The heart (character 3, code 10) and the arrow, whose bits above the five dots go.
    host.refresh({"\x0A\x0B", "\xB1\xB2 12:00:01"});
    const sim::UsbIoBoard after = board_after(trace);
    for (int row = 0; row < 8; ++row) {
        EXPECT_EQ(after.panel().cgram()[static_cast<std::size_t>(16 + row)], smartie_test::startup_glyphs[2][row]);
        EXPECT_EQ(after.panel().cgram()[static_cast<std::size_t>(24 + row)],
                  smartie_test::startup_glyphs[3][row] & 0x1F);
    }
    // The shutdown lines stay after Done.
    host.stop({"  LCD Smartie", "   stopped"});
    EXPECT_EQ(panel_frame(trace, {16, 2}), (Frame{"  LCD Smartie   ", "   stopped      "}));
}

// After the system's resume the board may have been without power: PowerResume finds it
// again, starts the panel and writes the whole frame at once.
TEST(SmartieHost, PowerResumeStartsThePanelAgain) {
    const std::string trace = traced_run("resume");
    DisplayHost host;
    ASSERT_TRUE(host.load());
    ASSERT_TRUE(host.start(16, 2, "board=0").ok);
    host.refresh({"before the sleep", "\x09 12:00"});
    const std::size_t before = reports_of(trace).size();
    host.dll().power_resume();
    const std::vector<std::vector<std::uint8_t>> reports = reports_of(trace);
    ASSERT_GT(reports.size(), before);
    // The reports since the resume alone, on a board fresh from power on.
    sim::UsbIoBoard board;
    for (std::size_t i = before; i < reports.size(); ++i) {
        sim::play_report(board, reports[i]);
    }
    EXPECT_EQ(test_support::line_codes(board, {16, 2}, 0), "before the sleep");
    EXPECT_EQ(test_support::line_codes(board, {16, 2}, 1), "\x09 12:00         ");
    // The full block (character 2, code 9) defined again.
    for (int row = 0; row < 8; ++row) {
        EXPECT_EQ(board.panel().cgram()[static_cast<std::size_t>(8 + row)], 0x1F) << row;
    }
    host.stop({});
}

TEST(SmartieHost, DrivesAFourLinePanel) {
    const std::string trace = traced_run("four_lines", nullptr, "20x4");
    DisplayHost host;
    ASSERT_TRUE(host.load());
    ASSERT_TRUE(host.start(20, 4, "board=0").ok);
    const Frame frame{"line one", "line two", "line three", "line four is twenty!"};
    EXPECT_EQ(host.refresh(frame), 4);
    EXPECT_EQ(panel_frame(trace, {20, 4}), test_support::padded_frame(frame, {20, 4}));
    host.stop({});
}

// No board at Init: the host is told nothing is wrong, and every call returns at once.
TEST(SmartieHost, StartsWithoutABoardAndNeverWaitsForIt) {
    const std::string trace = traced_run("no_board", "0");
    DisplayHost host;
    ASSERT_TRUE(host.load());
    const smartie_test::InitResult init = host.start(16, 2, "board=0");
    EXPECT_TRUE(init.ok);
    EXPECT_EQ(init.text, "MORVEL panel 16x2, waiting for its USB-IO board");
    count_reports(host, trace);
    host.forget_call_times();
    host.run(2500, [](int ms) { return Frame{"no board", clock_line(ms)}; });
    EXPECT_LE(host.calls_over(quick_ms), preempted_calls) << "the longest: " << host.longest_call_ms() << " ms";
    EXPECT_GT(host.silent_calls(), 60);
    EXPECT_EQ(reports_of(trace).size(), 0u);
    host.stop({"bye"});
}

// The shipped tessel.dll beside it and no board (Wine lists HID devices of its own, none a
// USB-IO board): the look once a second is the library's whole discovery over the system's
// HID devices, and still no call waits.
TEST(SmartieHost, WaitsForABoardThroughTheShippedLibraryWithoutBlocking) {
    const std::string folder = win32_test::temporary_folder() + "smartie_shipped\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    ASSERT_TRUE(CopyFileA((program_folder() + "displays\\morvel-smartie.dll").c_str(),
                          (folder + "morvel-smartie.dll").c_str(), FALSE));
    ASSERT_TRUE(CopyFileA((program_folder() + "tessel.dll").c_str(), (folder + "tessel.dll").c_str(), FALSE));
    DisplayHost host;
    ASSERT_TRUE(host.load_path(folder + "morvel-smartie.dll"));
    const smartie_test::InitResult init = host.start(16, 2, "board=0");
    EXPECT_TRUE(init.ok);
    EXPECT_EQ(init.text, "MORVEL panel 16x2, waiting for its USB-IO board");
    host.forget_call_times();
    host.run(5500, [](int ms) { return Frame{"no board", clock_line(ms)}; });
    EXPECT_LE(host.calls_over(quick_ms), preempted_calls) << "the longest: " << host.longest_call_ms() << " ms";
    host.stop({});
}

// Pulled out after 60 reports, plugged back at the first write that fails: the display
// looks for it again a second later, starts the panel and shows the latest frame; while
// it is away every call returns at once.
TEST(SmartieHost, FindsTheBoardAgainASecondAfterItWentAway) {
    const std::string trace = traced_run("unplug", "60,1");
    DisplayHost host;
    ASSERT_TRUE(host.load());
    ASSERT_TRUE(host.start(16, 2, "board=0").ok);
    count_reports(host, trace);
    host.forget_call_times();
    host.run(3500, [](int ms) { return Frame{"uptime", clock_line(ms)}; });
    const std::vector<morvel_test::TracedReport> reports = morvel_test::read_traced_reports(trace);
    ASSERT_GT(reports.size(), 60u);
    // The gap between the last report before the unplug and the first after it.
    const double gap = reports[60].milliseconds - reports[59].milliseconds;
    EXPECT_GE(gap, 950) << "looked again before a second passed";
    EXPECT_LE(gap, 1400) << "looked again later than the second and a poll";
    // The second away: a refresh or two and a poll every 75 ms, none of them waiting.
    EXPECT_GT(host.silent_calls(), 20);
    EXPECT_LE(host.calls_over(quick_ms, true), preempted_calls)
        << "the longest: " << host.longest_silent_call_ms() << " ms, " << host.longest_silent_call();
    Frame shown = panel_frame(trace, {16, 2});
    EXPECT_EQ(shown[0], "uptime          ");
    EXPECT_EQ(shown[1].substr(0, 5), "up   ");
    host.stop({"bye"});
    EXPECT_EQ(panel_frame(trace, {16, 2})[0], "bye             ");
}

// Pulled out while the screen does not change: the quarter-second poll's probe (a report
// that changes nothing) finds it gone, and the panel shows the screen again after its
// return without a new line from the host.
TEST(SmartieHost, NoticesAnUnplugOnAStillScreen) {
    // The start and the two lines take fewer reports than this; then one probe a second.
    constexpr std::size_t pulled_after = 35;
    const std::string trace = traced_run("still", "35,1");
    DisplayHost host;
    ASSERT_TRUE(host.load());
    ASSERT_TRUE(host.start(16, 2, "board=0").ok);
    const Frame still{"still screen", "no change"};
    host.refresh(still);
    const std::size_t first = reports_of(trace).size();
    ASSERT_LT(first, pulled_after);
    ASSERT_GE(first + 4, pulled_after) << "more probes than the test waits for";
    count_reports(host, trace);
    host.forget_call_times();
    host.run(static_cast<int>(pulled_after - first + 1) * 1250 + 1500, [&](int) { return still; });
    const std::vector<morvel_test::TracedReport> reports = morvel_test::read_traced_reports(trace);
    ASSERT_GT(reports.size(), pulled_after);
    // The probes come a second apart, each a rewrite of port 1 with the image it holds.
    std::uint8_t image = 0;
    for (std::size_t i = 0; i < first; ++i) {
        if (reports[i].bytes[1] == morvel_test::port_1_write) {
            image = reports[i].bytes[2];
        }
    }
    for (std::size_t i = first; i < pulled_after; ++i) {
        EXPECT_EQ(reports[i].bytes, morvel_test::board_report(morvel_test::port_1_write, image)) << i;
        EXPECT_GE(reports[i].milliseconds - reports[i - 1].milliseconds, 950) << i;
    }
    // The failed probe came a second after the last one; a second after it the board is
    // found again.
    EXPECT_GE(reports[pulled_after].milliseconds - reports[pulled_after - 1].milliseconds, 1900);
    sim::UsbIoBoard board;
    for (std::size_t i = pulled_after; i < reports.size(); ++i) {
        sim::play_report(board, reports[i].bytes);
    }
    EXPECT_EQ(test_support::line_codes(board, {16, 2}, 0), "still screen    ");
    EXPECT_EQ(test_support::line_codes(board, {16, 2}, 1), "no change       ");
    EXPECT_LE(host.calls_over(quick_ms, true), preempted_calls)
        << "the longest: " << host.longest_silent_call_ms() << " ms, " << host.longest_silent_call();
    host.stop({});
}

// A second host for the same board is refused at Init with the lock's words, while the
// first holds it, and takes it once the first has let it go.
TEST(SmartieHost, ASecondHostIsRefusedWhileTheFirstHoldsTheBoard) {
    traced_run("two_hosts");
    DisplayHost host;
    ASSERT_TRUE(host.load());
    ASSERT_TRUE(host.start(16, 2, "board=0").ok);
    const OtherHost refused = second_host("board=0");
    EXPECT_EQ(refused.code, 1u);
    EXPECT_EQ(refused.text, "the USB-IO board is in use by another program (morvel-lcd, or another LCD Smartie)");
    host.stop({});
    const OtherHost taken = second_host("board=0");
    EXPECT_EQ(taken.code, 0u);
    EXPECT_EQ(taken.text, "MORVEL panel 16x2 on its USB-IO board");
}

// The board pulled out while this host holds it: its lock goes with it, another host
// takes the board meanwhile, and this one, looking once a second, finds it busy and waits
// without a report until the other is done, then shows its screen again.
TEST(SmartieHost, TakesTheBoardBackWhenAnotherHostHasLetItGo) {
    const std::string trace = traced_run("taken_back", "24,1");
    DisplayHost host;
    ASSERT_TRUE(host.load());
    ASSERT_TRUE(host.start(16, 2, "board=0").ok);
    // Ticks until the board is gone; the write that failed plugged it back.
    for (int tick = 0; tick < 20 && reports_of(trace).size() < 24; ++tick) {
        host.refresh({"mine", clock_line(tick * 100)});
    }
    host.refresh({"mine", "the latest"});
    ASSERT_EQ(reports_of(trace).size(), 24u);

    OtherHost other = start_other_host("board=0", 2500);
    ASSERT_TRUE(answered(other));
    EXPECT_EQ(file_text(other.out), "MORVEL panel 16x2 on its USB-IO board");
    host.run(2000, [](int) { return Frame{"mine", "the latest"}; });
    EXPECT_EQ(reports_of(trace).size(), 24u) << "wrote to a board another host holds";
    EXPECT_EQ(finish(other).code, 0u);
    host.run(1500, [](int) { return Frame{"mine", "the latest"}; });
    EXPECT_EQ(panel_frame(trace, {16, 2}), (Frame{"mine            ", "the latest      "}));
    host.stop({});
}

// Where the loader looks for a display DLL's own imports when the host loads it from
// displays\: beside the program, then along the search path, never beside the DLL. The
// import probe imports tessel.dll as a plain DLL would.
TEST(SmartieHost, AStaticImportIsTakenFromBesideTheProgram) {
    SetCurrentDirectoryA(program_folder().c_str());
    const HMODULE probe = LoadLibraryA("displays\\import_probe.dll");
    ASSERT_NE(probe, nullptr) << GetLastError();
    EXPECT_NE(GetProcAddress(probe, "probe_boards"), nullptr);
    // The decoy beside this program, though displays\ holds a tessel.dll beside the probe.
    EXPECT_EQ(module_path("tessel.dll"), program_folder() + "tessel.dll");
}

// Run from a folder with no tessel.dll beside the program.
TEST(SmartieHost, AStaticImportIsNotFoundBesideTheDllButTheDisplayDllFindsItsOwn) {
    ASSERT_EQ(GetFileAttributesA((program_folder() + "tessel.dll").c_str()), INVALID_FILE_ATTRIBUTES)
        << "run from the folder without tessel.dll beside the program";
    SetCurrentDirectoryA(program_folder().c_str());
    EXPECT_EQ(LoadLibraryA("displays\\import_probe.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

    traced_run("bare_host");
    DisplayHost host;
    ASSERT_TRUE(host.load());
    const smartie_test::InitResult init = host.start(16, 2, "board=0");
    EXPECT_TRUE(init.ok) << init.text;
    EXPECT_EQ(init.text, "MORVEL panel 16x2 on its USB-IO board");
    host.stop({});
}

// The display DLL alone in its folder, or beside a tessel.dll of the other architecture
// (which LoadLibrary refuses with error 193) or beside a DLL of that name that is not the
// library: Init says which, and where.
TEST(SmartieHost, TellsWhatIsWrongWithTheTesselBesideIt) {
    struct Case {
        const char* folder;
        const char* beside;  // copied in as tessel.dll, or none
        const char* text;    // after "<the folder>"
    };
    const std::string import_probe = program_folder() + "displays\\import_probe.dll";
    const Case cases[] = {
        {"alone", nullptr, ": both files of the zip's folder for this LCD Smartie (win32 or win64) go there"},
        {"other_bitness", OTHER_ARCHITECTURE_TESSEL_DLL,
         " is for the other bitness (error 193): take both files from the zip's folder for this LCD Smartie "
         "(win32 or win64)"},
        {"not_tessel", import_probe.c_str(), " lacks the USB-IO functions: it is not MORVEL's"},
    };
    const char* lead[] = {"no tessel.dll beside morvel-smartie.dll in ", "the tessel.dll in ", "the tessel.dll in "};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const std::string folder = win32_test::temporary_folder() + "smartie_" + c.folder + "\\";
        CreateDirectoryA(folder.c_str(), nullptr);
        DeleteFileA((folder + "tessel.dll").c_str());
        ASSERT_TRUE(CopyFileA((program_folder() + "displays\\morvel-smartie.dll").c_str(),
                              (folder + "morvel-smartie.dll").c_str(), FALSE));
        if (c.beside != nullptr) {
            std::string beside = c.beside;
            std::replace(beside.begin(), beside.end(), '/', '\\');
            ASSERT_TRUE(CopyFileA(beside.c_str(), (folder + "tessel.dll").c_str(), FALSE)) << beside;
        }
        DisplayHost host;
        ASSERT_TRUE(host.load_path(folder + "morvel-smartie.dll")) << host.load_error();
        const smartie_test::InitResult init = host.start(16, 2, "board=0");
        EXPECT_FALSE(init.ok) << c.folder;
        // The folder as the DLL tells it, with its path as loaded.
        char long_folder[MAX_PATH];
        const DWORD length = GetLongPathNameA(folder.c_str(), long_folder, MAX_PATH);
        EXPECT_EQ(init.text, lead[i] + std::string(long_folder, length) + c.text) << c.folder;
    }
}

// Through Wine's HID bus to an emulated board behind a mocked hidraw node (the script
// display_through_wine.sh sets it up): the shipped tessel.dll beside the display DLL, the
// board chosen by its device path, and morvel-lcd.exe refused while the host holds it.
// The script reads the panel back from the emulated board after the run.
TEST(SmartieHost, ThroughWinesHidBus) {
    char path[512];
    char morvel_lcd[MAX_PATH];
    const DWORD path_length = GetEnvironmentVariableA("SMARTIE_BOARD_PATH", path, sizeof path);
    const DWORD lcd_length = GetEnvironmentVariableA("SMARTIE_MORVEL_LCD", morvel_lcd, sizeof morvel_lcd);
    if (path_length == 0 || path_length >= sizeof path || lcd_length == 0 || lcd_length >= sizeof morvel_lcd) {
        GTEST_SKIP() << "run by display_through_wine.sh, which names the board and morvel-lcd.exe";
    }
    DisplayHost host;
    ASSERT_TRUE(host.load());
    const std::string parameters = std::string("board=") + path;
    const smartie_test::InitResult init = host.start(16, 2, parameters.c_str());
    ASSERT_TRUE(init.ok) << init.text;
    EXPECT_EQ(init.text, "MORVEL panel 16x2 on its USB-IO board");
    EXPECT_EQ(host.refresh({"through Wine's", "HID bus: 1"}), 2);
    EXPECT_EQ(host.refresh({"through Wine's", "HID bus: 2"}), 1);

    std::string command = std::string("\"") + morvel_lcd + "\" --board " + path + " --wait 0 show refused";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(
        CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
    WaitForSingleObject(process.hProcess, 60000);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(code, 4u) << "morvel-lcd.exe took the board the host holds";

    host.stop({"farewell", "\xB1\xB2\xB3 from the host"});
}

}  // namespace

// --init-once <file> <parameters>: one Init as a second host does, its text into the file,
// the exit code 0 when it took the display.
int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == "--init-once") {
        DisplayHost host;
        if (!host.load()) {
            return 2;
        }
        const smartie_test::InitResult init = host.start(16, 2, argc >= 4 ? argv[3] : "");
        if (FILE* file = std::fopen(argv[2], "wb")) {
            std::fwrite(init.text.data(), 1, init.text.size(), file);
            std::fclose(file);
        }
        if (init.ok) {
            Sleep(argc >= 5 ? static_cast<DWORD>(std::atoi(argv[4])) : 0);
            host.stop({});
        }
        return init.ok ? 0 : 1;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
