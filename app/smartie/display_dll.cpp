// morvel-smartie.dll: the exports the status-display host (LCD Smartie) looks up in a
// display DLL, each a line into the one status display. The host calls them from its one
// window thread, stdcall, with the Pascal types named beside each; none waits for the
// board. Texts are bytes of the ANSI code page, and reach the panel as its ROM's codes.
#include <windows.h>

#include <cstdint>

#include "board_list.h"
#include "board_search_win32.h"
#include "display_parameters.h"
#include "status_display.h"
#include "tessel_beside.h"

#define DISPLAY_EXPORT extern "C" __declspec(dllexport)

namespace {

namespace smartie = morvel::smartie;
namespace board_list = morvel::board_list;

std::uint64_t milliseconds_now() {
    return GetTickCount64();
}

smartie::ThreadedBoardSearch search;
smartie::StatusDisplay display({board_list::list_supported_boards, milliseconds_now, &search});

// Init's answer: the host reads it after the call returns.
char init_text[512];

const char* answer(std::string_view text) {
    const std::size_t length = text.size() < sizeof init_text ? text.size() : sizeof init_text - 1;
    for (std::size_t i = 0; i < length; ++i) {
        init_text[i] = text[i];
    }
    init_text[length] = '\0';
    return init_text;
}

// Why tessel.dll beside this one could not be used.
void tell_binding(smartie::Binding binding, smartie::StartText& text) {
    const std::string_view folder = smartie::own_folder();
    switch (binding) {
    case smartie::Binding::bound:
        break;
    case smartie::Binding::not_found:
        text.append("no tessel.dll beside morvel-smartie.dll in ", folder,
                    ": both files of the zip's folder for this LCD Smartie (win32 or win64) go there");
        break;
    case smartie::Binding::other_bitness:
        text.append("the tessel.dll in ", folder,
                    " is for the other bitness (error 193): take both files from the zip's folder for this LCD Smartie "
                    "(win32 or win64)");
        break;
    case smartie::Binding::not_tessel:
        text.append("the tessel.dll in ", folder, " lacks the USB-IO functions: it is not MORVEL's");
        break;
    }
}

}  // namespace

// function(SizeX, SizeY: byte; StartupParameters: PChar; OK: PBoolean): PChar
// OK is the host's one-byte Boolean: only that byte is written.
DISPLAY_EXPORT const char* __stdcall DISPLAYDLL_Init(std::uint8_t size_x, std::uint8_t size_y, const char* parameters,
                                                     std::uint8_t* ok) {
    display.stop();
    smartie::StartText text;
    smartie::DisplayParameters read;
    smartie::ParameterProblem problem;
    bool started = false;
    if (!smartie::read_parameters(parameters != nullptr ? parameters : "", read, problem)) {
        text.append(problem);
    } else if (const smartie::Binding binding = smartie::bind_tessel_beside(); binding != smartie::Binding::bound) {
        tell_binding(binding, text);
    } else {
        started = display.start({size_x, size_y}, read, text);
    }
    if (!started) {
        smartie::release_tessel();
    }
    if (ok != nullptr) {
        *ok = started ? 1 : 0;
    }
    return answer(text);
}

// procedure: before FreeLibrary. The panel keeps the host's last lines.
DISPLAY_EXPORT void __stdcall DISPLAYDLL_Done() {
    display.stop();
    smartie::release_tessel();
}

// procedure(X, Y: byte), 1-based
DISPLAY_EXPORT void __stdcall DISPLAYDLL_SetPosition(std::uint8_t x, std::uint8_t y) {
    display.move_to(x, y);
}

// procedure(Str: PChar): a whole line
DISPLAY_EXPORT void __stdcall DISPLAYDLL_Write(const char* text) {
    display.write(text);
}

// procedure(Chr: byte; Data: array[0..7] of byte), the array passed by reference
DISPLAY_EXPORT void __stdcall DISPLAYDLL_CustomChar(std::uint8_t chr, const std::uint8_t* data) {
    display.define_character(chr, data);
}

// function(Index: byte): byte. Characters 1 to 8 are codes 8 to 15, the CGRAM's second
// copies: the host cannot put code 0 in a line.
DISPLAY_EXPORT std::uint8_t __stdcall DISPLAYDLL_CustomCharIndex(std::uint8_t index) {
    return static_cast<std::uint8_t>(index + 7);
}

// function: word. The board has no keys: 0xFF00 says none. The host polls it every
// quarter second, which serves as the display's own clock.
DISPLAY_EXPORT std::uint16_t __stdcall DISPLAYDLL_ReadKey() {
    display.poll();
    return 0xFF00;
}

// The board has no backlight, contrast, brightness, outputs, fans or colour of its own:
// these are taken and change nothing.
DISPLAY_EXPORT void __stdcall DISPLAYDLL_SetBacklight(std::uint8_t) {}
DISPLAY_EXPORT void __stdcall DISPLAYDLL_SetContrast(std::uint8_t) {}
DISPLAY_EXPORT void __stdcall DISPLAYDLL_SetBrightness(std::uint8_t) {}
DISPLAY_EXPORT void __stdcall DISPLAYDLL_SetGPO(std::uint8_t, std::uint8_t) {}
DISPLAY_EXPORT void __stdcall DISPLAYDLL_SetFan(std::uint8_t, std::uint8_t) {}
DISPLAY_EXPORT void __stdcall DISPLAYDLL_SetColor(std::uint8_t, std::uint8_t, std::uint8_t) {}

// procedure: the host calls Done and Init after a resume instead; another host may call
// it, and then the board, which may have lost its power, is found and started again.
DISPLAY_EXPORT void __stdcall DISPLAYDLL_PowerResume() {
    display.resumed();
}

// function: PChar, for the host's setup screen.
DISPLAY_EXPORT const char* __stdcall DISPLAYDLL_DriverName() {
    return "MORVEL USB-IO HD44780 panel";
}

DISPLAY_EXPORT const char* __stdcall DISPLAYDLL_Usage() {
    static_assert(smartie::parameters_usage.data()[smartie::parameters_usage.size()] == '\0');
    return smartie::parameters_usage.data();
}

DISPLAY_EXPORT const char* __stdcall DISPLAYDLL_DefaultParameters() {
    return smartie::default_parameters.data();
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}
