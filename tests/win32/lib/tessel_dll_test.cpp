// The shipped tessel.dll under Windows (Wine): loaded by path, called by its decorated names.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cctype>
#include <string>
#include <thread>
#include <vector>

#include "tessel_exports.h"

namespace {

using win32_test::load_tessel;

struct Box {
    std::string caption;
    std::string text;
};

// Dismisses the message boxes of this process as they appear and keeps what they said.
class BoxWatcher {
public:
    BoxWatcher() : thread_([this] { watch(); }) {}
    ~BoxWatcher() { stop(); }
    std::vector<Box> boxes() {
        stop();
        return boxes_;
    }

private:
    static BOOL CALLBACK visit(HWND window, LPARAM self) {
        DWORD process = 0;
        ::GetWindowThreadProcessId(window, &process);
        char class_name[16] = {};
        ::GetClassNameA(window, class_name, sizeof class_name);
        if (process == ::GetCurrentProcessId() && std::string(class_name) == "#32770" && ::IsWindowVisible(window)) {
            reinterpret_cast<BoxWatcher*>(self)->dismiss(window);
        }
        return TRUE;
    }

    void dismiss(HWND box) {
        char caption[64] = {};
        char text[256] = {};
        ::GetWindowTextA(box, caption, sizeof caption);
        ::GetDlgItemTextA(box, 0xFFFF, text, sizeof text);  // the box's static text
        boxes_.push_back({caption, text});
        ::PostMessageA(box, WM_COMMAND, IDOK, 0);
        ::Sleep(100);
    }

    void stop() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    void watch() {
        while (!stop_) {
            ::EnumWindows(visit, reinterpret_cast<LPARAM>(this));
            ::Sleep(20);
        }
    }

    std::atomic<bool> stop_{false};
    std::vector<Box> boxes_;
    std::thread thread_;
};

std::string lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

TEST(TesselDll, WithoutBoards) {
    const auto tessel = load_tessel(TESSEL_DLL);
    ASSERT_TRUE(tessel.complete());
    BoxWatcher watcher;

    EXPECT_EQ(tessel.find(0, 0, 0, 0), -2);
    EXPECT_EQ(tessel.getdevs(0, 0, 0, 0), 0);
    EXPECT_EQ(tessel.seldev(0, 0, 0, 0), 0);
    EXPECT_EQ(tessel.out(1, 10, 0, 0), -1);
    std::int32_t value = 1234;
    EXPECT_EQ(tessel.inp(&value, 0, 0, 0), -1);
    EXPECT_EQ(value, 1234);
    EXPECT_EQ(tessel.free(0, 0, 0, 0), 0);
    EXPECT_EQ(tessel.free(0, 0, 0, 0), 0);
    EXPECT_TRUE(watcher.boxes().empty());
}

// Run with hid.dll disabled: every discovery shows the load message again.
TEST(TesselDll, HidLibraryMissing) {
    const auto tessel = load_tessel(TESSEL_DLL);
    ASSERT_TRUE(tessel.complete());
    BoxWatcher watcher;

    EXPECT_EQ(tessel.find(0, 0, 0, 0), -1);
    EXPECT_EQ(tessel.out(1, 10, 0, 0), -1);  // an empty table: the transfer tries again
    EXPECT_EQ(tessel.getdevs(0, 0, 0, 0), 0);
    const std::vector<Box> boxes = watcher.boxes();
    ASSERT_EQ(boxes.size(), 2u);
    for (const Box& box : boxes) {
        EXPECT_EQ(box.caption, "ERRR");
        EXPECT_EQ(box.text, "Error at Load 'hid.dll'");
    }
}

// Run with a hid.dll planted beside the program and native DLLs preferred: only the
// system directory's hid.dll may be bound.
TEST(TesselDll, IgnoresAPlantedHidLibrary) {
    char planted[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, planted, MAX_PATH);
    std::string planted_path(planted);
    planted_path = planted_path.substr(0, planted_path.find_last_of("\\/") + 1) + "hid.dll";
    ASSERT_NE(::GetFileAttributesA(planted_path.c_str()), INVALID_FILE_ATTRIBUTES) << planted_path;

    const auto tessel = load_tessel(TESSEL_DLL);
    ASSERT_TRUE(tessel.complete());
    BoxWatcher watcher;

    EXPECT_EQ(tessel.find(0, 0, 0, 0), -2);
    EXPECT_TRUE(watcher.boxes().empty());
    char bound[MAX_PATH] = {};
    ::GetModuleFileNameA(::GetModuleHandleA("hid.dll"), bound, MAX_PATH);
    EXPECT_NE(lower(bound).find("system32"), std::string::npos) << bound;
}

}  // namespace
