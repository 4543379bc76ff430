// The Win32 walk over the HID interfaces, shared by the backend's files.
#pragma once

#include <windows.h>

#include <setupapi.h>

#include "hid_platform.h"

namespace tessel::platform {

// One walk: the SetupAPI list and the interface record its members are queried into.
struct InterfaceWalk {
    HDEVINFO info = INVALID_HANDLE_VALUE;
    GUID hid_guid{};
    SP_DEVICE_INTERFACE_DATA interface_data{};
};

// The device path of the interface last queried into walk.interface_data, in a zero-filled
// block the caller frees with GlobalFree; null when its size cannot be learnt or the block
// cannot be had.
PSP_DEVICE_INTERFACE_DETAIL_DATA_A fetch_detail(InterfaceWalk& walk);

}  // namespace tessel::platform
