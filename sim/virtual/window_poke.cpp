// window-poke CLASS TITLE COMMAND [ARGUMENTS]: acts on a top-level window of a running
// program as a person at the keyboard would, for driving a session from a script.
//   wait SECONDS     exits 0 once the window is there, 1 if it did not come up in time
//   settext ID HEX   sets the text of control ID to code page 932 bytes given in hex,
//                    one or two digits a byte apart by spaces ("CA DD 41"): Wine's
//                    command line does not carry halfwidth katakana reliably, hex does
//   gettext ID       prints the text of control ID, UTF-8
//   point ID         prints the screen coordinates of the centre of control ID
//   close            asks the window to close, as its close box does
// Exit status 2: no such window or control, or a bad command line.
#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

#include "hex_bytes.h"

namespace {

HWND find_window(const wchar_t* window_class, const wchar_t* title) {
    return FindWindowW(window_class, title);
}

// Straight to the standard output handle: the C runtime would convert the bytes and
// end lines in CR LF.
void print(const std::string& bytes) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

std::string to_utf8(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr,
                        nullptr);
    return bytes;
}

// Code page 932 bytes from hex ("CA DD 41"), then as Unicode for the control.
std::optional<std::wstring> text_from_hex(const wchar_t* hex) {
    std::string narrow;
    for (const wchar_t* c = hex; *c != 0; ++c) {
        if (*c > 0x7F) {
            return std::nullopt;
        }
        narrow += static_cast<char>(*c);
    }
    const std::optional<std::vector<std::uint8_t>> bytes = sim::parse_hex_bytes(narrow);
    if (!bytes) {
        return std::nullopt;
    }
    std::wstring text(bytes->size(), L'\0');
    const int length = MultiByteToWideChar(932, 0, reinterpret_cast<const char*>(bytes->data()),
                                           static_cast<int>(bytes->size()), text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

int run(int argc, wchar_t** argv) {
    if (argc < 4) {
        return 2;
    }
    const wchar_t* window_class = argv[1];
    const wchar_t* title = argv[2];
    const std::wstring command = argv[3];

    if (command == L"wait" && argc == 5) {
        const DWORD deadline = GetTickCount() + static_cast<DWORD>(_wtoi(argv[4])) * 1000;
        while (find_window(window_class, title) == nullptr) {
            if (static_cast<LONG>(GetTickCount() - deadline) >= 0) {
                return 1;
            }
            Sleep(100);
        }
        return 0;
    }

    HWND window = find_window(window_class, title);
    if (window == nullptr) {
        return 2;
    }
    if (command == L"close" && argc == 4) {
        PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    }
    if (argc < 5) {
        return 2;
    }
    HWND control = GetDlgItem(window, _wtoi(argv[4]));
    if (control == nullptr) {
        return 2;
    }
    if (command == L"settext" && argc == 6) {
        const std::optional<std::wstring> text = text_from_hex(argv[5]);
        if (!text) {
            return 2;
        }
        return SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text->c_str())) ? 0 : 1;
    }
    if (command == L"gettext" && argc == 5) {
        wchar_t text[512] = {};
        SendMessageW(control, WM_GETTEXT, sizeof text / sizeof text[0], reinterpret_cast<LPARAM>(text));
        print(to_utf8(text) + "\n");
        return 0;
    }
    if (command == L"point" && argc == 5) {
        RECT area;
        GetClientRect(control, &area);
        POINT centre{(area.right - area.left) / 2, (area.bottom - area.top) / 2};
        ClientToScreen(control, &centre);
        print(std::to_string(centre.x) + " " + std::to_string(centre.y) + "\n");
        return 0;
    }
    return 2;
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const int status = argv != nullptr ? run(argc, argv) : 2;
    LocalFree(argv);
    return status;
}
