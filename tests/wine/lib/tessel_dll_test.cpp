// The shipped tessel.dll under Windows (Wine): loaded by path, called by its decorated names.
#include <gtest/gtest.h>

#include <windows.h>

#include <cctype>
#include <string>
#include <vector>

#include "tessel_exports.h"

namespace {

using win32_test::load_tessel;

struct Box {
    std::string caption;
    std::string text;
};

// Dismisses the message boxes this thread shows and keeps what they said. A box is modal in
// the thread that calls the library: a hook on the thread sees each one once its texts are
// set, and the posted OK ends it as soon as its own message loop runs.
class BoxWatcher {
public:
    BoxWatcher() : hook_(SetWindowsHookExA(WH_CALLWNDPROCRET, on_message_done, nullptr, GetCurrentThreadId())) {
        watcher_ = this;
    }
    ~BoxWatcher() {
        UnhookWindowsHookEx(hook_);
        watcher_ = nullptr;
    }
    BoxWatcher(const BoxWatcher&) = delete;
    BoxWatcher& operator=(const BoxWatcher&) = delete;

    bool watching() const { return hook_ != nullptr; }
    const std::vector<Box>& boxes() const { return boxes_; }

private:
    static LRESULT CALLBACK on_message_done(int code, WPARAM wparam, LPARAM lparam) {
        const auto* done = reinterpret_cast<const CWPRETSTRUCT*>(lparam);
        if (code == HC_ACTION && watcher_ != nullptr && done->message == WM_INITDIALOG) {
            char class_name[16] = {};
            ::GetClassNameA(done->hwnd, class_name, sizeof class_name);
            if (std::string(class_name) == "#32770") {
                watcher_->dismiss(done->hwnd);
            }
        }
        return CallNextHookEx(nullptr, code, wparam, lparam);
    }

    void dismiss(HWND box) {
        char caption[64] = {};
        char text[256] = {};
        ::GetWindowTextA(box, caption, sizeof caption);
        ::GetDlgItemTextA(box, 0xFFFF, text, sizeof text);  // the box's static text
        boxes_.push_back({caption, text});
        ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    }

    static inline BoxWatcher* watcher_ = nullptr;
    HHOOK hook_;
    std::vector<Box> boxes_;
};

std::string lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// The boxes a run brought up: this many, each with this caption and text.
void expect_boxes(const std::vector<Box>& boxes, std::size_t count, const char* caption, const char* text) {
    ASSERT_EQ(boxes.size(), count);
    for (const Box& box : boxes) {
        EXPECT_EQ(box.caption, caption);
        EXPECT_EQ(box.text, text);
    }
}

TEST(TesselDll, WithoutBoards) {
    const auto tessel = load_tessel(TESSEL_DLL);
    ASSERT_TRUE(tessel.complete());
    BoxWatcher watcher;
    ASSERT_TRUE(watcher.watching());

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
    ASSERT_TRUE(watcher.watching());

    EXPECT_EQ(tessel.find(0, 0, 0, 0), -1);
    EXPECT_EQ(tessel.out(1, 10, 0, 0), -1);  // an empty table: the transfer tries again
    EXPECT_EQ(tessel.getdevs(0, 0, 0, 0), 0);
    expect_boxes(watcher.boxes(), 2, "ERRR", "Error at Load 'hid.dll'");
}

// Run with one supported board mocked behind a hidraw node that Wine's HID bus lists: the
// board is found through SetupAPI and hid.dll as Wine has them, and each transfer goes out
// and comes back with the lengths of its capabilities (the reports are checked outside).
TEST(TesselDll, ASupportedBoardThroughWindowsOwnCalls) {
    const auto tessel = load_tessel(TESSEL_DLL);
    ASSERT_TRUE(tessel.complete());
    BoxWatcher watcher;
    ASSERT_TRUE(watcher.watching());

    ASSERT_EQ(tessel.find(0, 0, 0, 0), 0);
    EXPECT_EQ(tessel.getdevs(0, 0, 0, 0), -1);
    EXPECT_EQ(tessel.out(0, 0x1A5, 0, 0), 0);
    EXPECT_EQ(tessel.out(1, 0x5A, 0, 0), 0);
    std::int32_t value = -1;
    EXPECT_EQ(tessel.inp(&value, 0, 0, 0), 0);
    EXPECT_EQ(value, 0xA5);
    value = -1;
    EXPECT_EQ(tessel.inp(&value, 1, 0, 0), 0);
    EXPECT_EQ(value, 0x5A);
    EXPECT_EQ(tessel.free(0, 0, 0, 0), 0);
    EXPECT_TRUE(watcher.boxes().empty());
}

// Run in a prefix of its own whose system directory holds a hid.dll that lacks just
// HidD_GetHidGuid: every discovery shows that entry point's message, and hid.dll is let go.
TEST(TesselDll, HidLibraryWithoutGuid) {
    char system[MAX_PATH] = {};
    ASSERT_NE(::GetSystemDirectoryA(system, MAX_PATH), 0u);
    const std::string system_hid = std::string(system) + "\\hid.dll";
    const HMODULE hid = ::LoadLibraryA(system_hid.c_str());
    ASSERT_NE(hid, nullptr) << system_hid;
    ASSERT_NE(::GetProcAddress(hid, "HidD_GetAttributes"), nullptr) << "not the hid.dll this test needs";
    ASSERT_EQ(::GetProcAddress(hid, "HidD_GetHidGuid"), nullptr) << "not the hid.dll this test needs";
    ::FreeLibrary(hid);

    const auto tessel = load_tessel(TESSEL_DLL);
    ASSERT_TRUE(tessel.complete());
    BoxWatcher watcher;
    ASSERT_TRUE(watcher.watching());

    EXPECT_EQ(tessel.find(0, 0, 0, 0), -1);
    EXPECT_EQ(::GetModuleHandleA(system_hid.c_str()), nullptr) << "hid.dll still bound after the failure";
    EXPECT_EQ(tessel.find(0, 0, 0, 0), -1);
    EXPECT_EQ(tessel.getdevs(0, 0, 0, 0), 0);
    expect_boxes(watcher.boxes(), 2, "ERR", "Error at HidD_GetHidGuid");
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
    ASSERT_TRUE(watcher.watching());

    EXPECT_EQ(tessel.find(0, 0, 0, 0), -2);
    EXPECT_TRUE(watcher.boxes().empty());
    char bound[MAX_PATH] = {};
    ::GetModuleFileNameA(::GetModuleHandleA("hid.dll"), bound, MAX_PATH);
    EXPECT_NE(lower(bound).find("system32"), std::string::npos) << bound;
}

}  // namespace
