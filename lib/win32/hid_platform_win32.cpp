// The Win32 side of the platform seam: SetupAPI for the walk, hid.dll bound at run time,
// device files without overlapped I/O. The library never asks for GetLastError. The word
// of a failed binding and the members' paths live in files of their own.
#include "hid_platform.h"

#include "interface_walk_win32.h"

#include <windows.h>

#include <setupapi.h>

extern "C" {
#include <hidsdi.h>
#include <hidpi.h>
}

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace tessel::platform {

namespace {

// hid.dll's entry points, filled by bind_hid as a whole or not at all.
struct HidApi {
    decltype(&::HidD_GetAttributes) get_attributes;
    decltype(&::HidD_GetHidGuid) get_hid_guid;
    decltype(&::HidD_GetPreparsedData) get_preparsed_data;
    decltype(&::HidD_FreePreparsedData) free_preparsed_data;
    decltype(&::HidP_GetCaps) get_caps;
};

HMODULE hid_module = nullptr;
HidApi hid{};

// Discovery runs one walk at a time, so the walk needs no allocation of its own.
InterfaceWalk the_walk{};

// The sizes SetupAPI and hid.dll check in cbSize and Size. For the detail record that is
// its fixed part, cbSize and the path's first character, padded as the target packs it:
// SetupAPI's records are packed to 1 byte on 32-bit Windows and to 8 on 64-bit.
constexpr DWORD interface_data_size = sizeof(SP_DEVICE_INTERFACE_DATA);
constexpr DWORD interface_detail_fixed_size = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
constexpr ULONG attributes_size = sizeof(HIDD_ATTRIBUTES);
// Slack past the size the platform asks for, one cbSize field's worth, so a path that fills
// the block exactly still ends in zeros.
constexpr DWORD interface_detail_slack = offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, DevicePath);

constexpr bool wide_pointers = sizeof(void*) == 8;
static_assert(interface_data_size == (wide_pointers ? 32 : 28));
static_assert(interface_detail_fixed_size == (wide_pointers ? 8 : 5));
static_assert(attributes_size == 12);
static_assert(interface_detail_slack == 4);

template <class Function>
bool look_up(Function& function, const char* name) {
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(hid_module, name)));
    return function != nullptr;
}

// Only the system directory's hid.dll: a file of that name beside the caller or in the
// current directory must never be loaded in its place.
HMODULE load_system_hid() {
    constexpr std::string_view file_name = "\\hid.dll";
    char path[MAX_PATH + file_name.size() + 1] = {};
    const UINT length = ::GetSystemDirectoryA(path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return nullptr;
    }
    std::copy(file_name.begin(), file_name.end(), path + length);
    return ::LoadLibraryA(path);
}

Binding look_up_entry_points() {
    if (!look_up(hid.get_attributes, "HidD_GetAttributes")) {
        return Binding::attributes_entry_missing;
    }
    if (!look_up(hid.get_hid_guid, "HidD_GetHidGuid")) {
        return Binding::class_entry_missing;
    }
    if (!look_up(hid.get_preparsed_data, "HidD_GetPreparsedData") ||
        !look_up(hid.free_preparsed_data, "HidD_FreePreparsedData") || !look_up(hid.get_caps, "HidP_GetCaps")) {
        return Binding::other_entry_missing;
    }
    return Binding::bound;
}

}  // namespace

PSP_DEVICE_INTERFACE_DETAIL_DATA_A fetch_detail(InterfaceWalk& walk) {
    DWORD required = 0;
    ::SetupDiGetDeviceInterfaceDetailA(walk.info, &walk.interface_data, nullptr, 0, &required, nullptr);
    if (required == 0) {
        return nullptr;
    }
    auto* detail =
        static_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_A>(::GlobalAlloc(GPTR, required + interface_detail_slack));
    if (detail == nullptr) {
        return nullptr;
    }
    detail->cbSize = interface_detail_fixed_size;
    // A failure leaves the path empty, and the open that follows fails.
    ::SetupDiGetDeviceInterfaceDetailA(walk.info, &walk.interface_data, detail, required, &required, nullptr);
    return detail;
}

Binding bind_hid() {
    hid_module = load_system_hid();
    if (hid_module == nullptr) {
        return Binding::library_missing;
    }
    const Binding binding = look_up_entry_points();
    if (binding != Binding::bound) {
        release_hid();
    }
    return binding;
}

void release_hid() {
    if (hid_module != nullptr) {
        ::FreeLibrary(hid_module);
    }
    hid_module = nullptr;
    hid = {};
}

InterfaceWalk* open_interface_list() {
    InterfaceWalk* walk = &the_walk;
    *walk = {};
    walk->interface_data.cbSize = interface_data_size;
    hid.get_hid_guid(&walk->hid_guid);
    // No enumerator: an empty enumerator string filters every interface out under Wine.
    walk->info = ::SetupDiGetClassDevsA(&walk->hid_guid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    return walk;
}

void close_interface_list(InterfaceWalk* walk) {
    if (walk->info != INVALID_HANDLE_VALUE) {
        ::SetupDiDestroyDeviceInfoList(walk->info);
    }
    walk->info = INVALID_HANDLE_VALUE;
}

Member open_member(InterfaceWalk* walk, std::uint32_t index, DeviceHandle& handle) {
    if (!::SetupDiEnumDeviceInterfaces(walk->info, nullptr, &walk->hid_guid, index, &walk->interface_data)) {
        return Member::none;
    }
    PSP_DEVICE_INTERFACE_DETAIL_DATA_A detail = fetch_detail(*walk);
    if (detail == nullptr) {
        return Member::gone;
    }
    HANDLE file = ::CreateFileA(detail->DevicePath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ::GlobalFree(detail);
    // Telling a vanished device from a refused one would take GetLastError, a call that
    // tessel.dll does not make: a path that does not open counts as refused.
    if (file == INVALID_HANDLE_VALUE) {
        return Member::refused;
    }
    handle = file;
    return Member::opened;
}

bool read_ids(DeviceHandle handle, DeviceIds& ids) {
    HIDD_ATTRIBUTES attributes{};
    attributes.Size = attributes_size;
    if (!hid.get_attributes(handle, &attributes)) {
        return false;
    }
    ids = {attributes.VendorID, attributes.ProductID};
    return true;
}

bool read_report_lengths(DeviceHandle handle, ReportLengths& lengths) {
    PHIDP_PREPARSED_DATA preparsed = nullptr;
    if (!hid.get_preparsed_data(handle, &preparsed)) {
        return false;
    }
    HIDP_CAPS caps{};
    const bool read = hid.get_caps(preparsed, &caps) == HIDP_STATUS_SUCCESS;
    hid.free_preparsed_data(preparsed);
    if (read) {
        lengths = {caps.InputReportByteLength, caps.OutputReportByteLength};
    }
    return read;
}

void close_device(DeviceHandle handle) {
    ::CloseHandle(handle);
}

bool write_report(DeviceHandle handle, const std::uint8_t* report, std::size_t length) {
    DWORD written = 0;
    return ::WriteFile(handle, report, static_cast<DWORD>(length), &written, nullptr) != FALSE;
}

bool read_report(DeviceHandle handle, std::uint8_t* report, std::size_t length) {
    DWORD read = 0;
    return ::ReadFile(handle, report, static_cast<DWORD>(length), &read, nullptr) != FALSE;
}

void wait_ms(std::uint32_t milliseconds) {
    ::Sleep(milliseconds);
}

}  // namespace tessel::platform
