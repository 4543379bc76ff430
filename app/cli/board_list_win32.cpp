// Windows: the SetupAPI walk over the HID interfaces, admitting as the library admits: an
// interface whose device file opens for reading and writing, a supported pair, the lengths
// from its capabilities. hid.dll only from the system directory, bound for the walk.
#include <windows.h>

#include <setupapi.h>

extern "C" {
#include <hidsdi.h>
#include <hidpi.h>
}

#include <algorithm>
#include <string_view>

#include "board_list.h"
#include "supported_boards.h"

namespace board_list {
namespace {

// Entry points of hid.dll, filled by bind. They hold only while the module stays loaded, so
// list_supported_boards frees it after the last call through them.
struct HidApi {
    decltype(&::HidD_GetAttributes) get_attributes;
    decltype(&::HidD_GetHidGuid) get_hid_guid;
    decltype(&::HidD_GetPreparsedData) get_preparsed_data;
    decltype(&::HidD_FreePreparsedData) free_preparsed_data;
    decltype(&::HidP_GetCaps) get_caps;
};

// Function is deduced from the member passed in, so the pointer gets the type the header declares;
// a missing export leaves it null and returns false.
template <class Function>
bool look_up(HMODULE module, Function& function, const char* name) {
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
    return function != nullptr;
}

HMODULE load_system_hid() {
    constexpr std::string_view file_name = "\\hid.dll";
    // Room for the longest accepted directory, the 8 characters of the file name and a zero. The
    // copy below overwrites the directory's own terminator, so the zeros set here end the string:
    // a directory of 19 characters puts the name at 19 to 26 and the zero at 27.
    char path[MAX_PATH + file_name.size() + 1] = {};
    const UINT length = ::GetSystemDirectoryA(path, MAX_PATH);
    // On success the length leaves out the zero; a buffer too small gives the size needed instead,
    // so MAX_PATH or more counts as failure.
    if (length == 0 || length >= MAX_PATH) {
        return nullptr;
    }
    std::copy(file_name.begin(), file_name.end(), path + length);
    return ::LoadLibraryA(path);
}

// Stops at the first missing export, so after false the table may be half filled and must not be
// called through.
bool bind(HMODULE module, HidApi& hid) {
    return look_up(module, hid.get_attributes, "HidD_GetAttributes") &&
           look_up(module, hid.get_hid_guid, "HidD_GetHidGuid") &&
           look_up(module, hid.get_preparsed_data, "HidD_GetPreparsedData") &&
           look_up(module, hid.free_preparsed_data, "HidD_FreePreparsedData") &&
           look_up(module, hid.get_caps, "HidP_GetCaps");
}

// The interface's device path into the row; false when it cannot be had or does not fit.
bool fetch_path(HDEVINFO info, SP_DEVICE_INTERFACE_DATA& interface_data, ListedBoard& row) {
    // The first call passes no buffer and is expected to fail; it is made for the size it reports,
    // and 0 means that even this could not be had.
    DWORD required = 0;
    ::SetupDiGetDeviceInterfaceDetailA(info, &interface_data, nullptr, 0, &required, nullptr);
    if (required == 0) {
        return false;
    }
    auto* detail = static_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_A>(
        ::GlobalAlloc(GPTR, required + offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, DevicePath)));
    if (detail == nullptr) {
        return false;
    }
    // The size of the fixed structure, not of the buffer: SetupAPI checks it and refuses the call
    // otherwise.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
    const bool fetched =
        ::SetupDiGetDeviceInterfaceDetailA(info, &interface_data, detail, required, &required, nullptr) != FALSE;
    if (fetched) {
        row.set_path(detail->DevicePath);
    }
    ::GlobalFree(detail);
    // A path longer than set_path takes leaves the length at 0, so a successful fetch alone is not
    // enough.
    return fetched && row.path_length > 0;
}

// The board behind an open device file, or false for any other interface.
bool admit(const HidApi& hid, HANDLE file, ListedBoard& row) {
    HIDD_ATTRIBUTES attributes{};
    attributes.Size = sizeof attributes;
    if (!hid.get_attributes(file, &attributes) || !tessel::is_supported(attributes.VendorID, attributes.ProductID)) {
        return false;
    }
    row.vendor_id = attributes.VendorID;
    row.product_id = attributes.ProductID;
    PHIDP_PREPARSED_DATA preparsed = nullptr;
    if (hid.get_preparsed_data(file, &preparsed)) {
        HIDP_CAPS caps{};
        // Unreadable capabilities do not reject the board: the lengths keep the 0 from the
        // caller's reset, and the result is still true.
        if (hid.get_caps(preparsed, &caps) == HIDP_STATUS_SUCCESS) {
            row.input_length = caps.InputReportByteLength;
            row.output_length = caps.OutputReportByteLength;
        }
        hid.free_preparsed_data(preparsed);
    }
    return true;
}

}  // namespace

std::size_t list_supported_boards(std::span<ListedBoard> rows) {
    const HMODULE module = load_system_hid();
    HidApi hid{};
    if (module == nullptr || !bind(module, hid)) {
        if (module != nullptr) {
            ::FreeLibrary(module);
        }
        return 0;
    }
    GUID hid_guid{};
    hid.get_hid_guid(&hid_guid);
    const HDEVINFO info = ::SetupDiGetClassDevsA(&hid_guid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    std::size_t count = 0;
    SP_DEVICE_INTERFACE_DATA interface_data{};
    interface_data.cbSize = sizeof interface_data;
    for (DWORD index = 0; info != INVALID_HANDLE_VALUE && count < rows.size() && count < tessel::max_devices;
         ++index) {
        if (!::SetupDiEnumDeviceInterfaces(info, nullptr, &hid_guid, index, &interface_data)) {
            break;
        }
        // The slot after the last admitted board is the scratch row: count moves only on
        // admission, so a rejected interface is wiped by the next one. If interfaces 0 and 2 are
        // admitted and 1 is not, they land in rows 0 and 1.
        ListedBoard& row = rows[count];
        row = {};
        if (!fetch_path(info, interface_data, row)) {
            continue;
        }
        // Sharing both ways lets the open succeed beside a program that already has the board
        // open, provided that one shares it too.
        const HANDLE file = ::CreateFileA(row.path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            continue;
        }
        if (admit(hid, file, row)) {
            ++count;
        }
        ::CloseHandle(file);
    }
    if (info != INVALID_HANDLE_VALUE) {
        ::SetupDiDestroyDeviceInfoList(info);
    }
    ::FreeLibrary(module);
    return count;
}

}  // namespace board_list
