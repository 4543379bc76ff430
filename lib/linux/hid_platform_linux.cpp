// The Linux side of the platform seam: hidapi over hidraw lists, opens, writes and reads;
// the report lengths come from the report descriptor that sysfs exposes for each node.
#include "hid_platform.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "hidapi_walk.h"
#include "monotonic_sleep.h"
#include "report_descriptor.h"

namespace tessel::platform {
namespace {

// An open node with what the walk learnt of it.
struct OpenDevice {
    hid_device* device;
    DeviceIds ids;
    std::string descriptor_path;
    bool numbered_reports = false;
};

OpenDevice* open_device(DeviceHandle handle) {
    return static_cast<OpenDevice*>(handle);
}

// The longest descriptor the kernel hands out.
constexpr std::size_t descriptor_limit = 4096;

// How long a read waits for the board's reply before it counts as failed.
constexpr int reply_timeout_ms = 1000;

InterfaceWalk the_walk{};

// hidraw's report descriptor lives with the node's parent HID device:
// /sys/class/hidraw/hidrawN links to .../<hid device>/hidraw/hidrawN.
std::string descriptor_path(const char* node_path) {
    const char* slash = std::strrchr(node_path, '/');
    const char* name = slash == nullptr ? node_path : slash + 1;
    return std::string("/sys/class/hidraw/") + name + "/../../report_descriptor";
}

}  // namespace

Binding bind_hid() {
    return ::hid_init() == 0 ? Binding::bound : Binding::stack_unavailable;
}

void release_hid() {
    ::hid_exit();
}

// Nothing on Linux leads to a binding message: there is no hid.dll to miss.
void show_message(const char*, const char*) {}

InterfaceList open_interface_list() {
    the_walk = {};
    the_walk.devices = ::hid_enumerate(0, 0);
    return &the_walk;
}

void close_interface_list(InterfaceList walk) {
    ::hid_free_enumeration(walk->devices);
    *walk = {};
}

Member open_member(InterfaceList walk, std::uint32_t index, DeviceHandle& handle) {
    const hid_device_info* member = member_at(*walk, index);
    if (member == nullptr) {
        return Member::none;
    }
    // A node the user may not open (a keyboard, a board without the udev rule) is skipped.
    hid_device* device = ::hid_open_path(member->path);
    if (device == nullptr) {
        return Member::not_opened;
    }
    auto* open = new (std::nothrow) OpenDevice{device, {member->vendor_id, member->product_id},
                                               descriptor_path(member->path)};
    if (open == nullptr) {
        ::hid_close(device);
        return Member::not_opened;
    }
    handle = open;
    return Member::opened;
}

bool read_ids(DeviceHandle handle, DeviceIds& ids) {
    ids = open_device(handle)->ids;
    return true;
}

bool read_report_lengths(DeviceHandle handle, ReportLengths& lengths) {
    OpenDevice* open = open_device(handle);
    std::FILE* file = std::fopen(open->descriptor_path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    std::array<std::uint8_t, descriptor_limit> descriptor{};
    const std::size_t size = std::fread(descriptor.data(), 1, descriptor.size(), file);
    std::fclose(file);
    const std::optional<ReportLayout> layout = report_layout({descriptor.data(), size});
    if (!layout) {
        return false;
    }
    lengths = layout->lengths;
    open->numbered_reports = layout->numbered;
    return true;
}

void close_device(DeviceHandle handle) {
    OpenDevice* open = open_device(handle);
    ::hid_close(open->device);
    delete open;
}

// hidraw takes the report id byte first, 0 for a device without numbered reports.
bool write_report(DeviceHandle handle, const std::uint8_t* report, std::size_t length) {
    return ::hid_write(open_device(handle)->device, report, length) >= 0;
}

// hidraw leaves the id byte out of reports that are not numbered: the buffer keeps byte 0
// as the id (0) and the report follows, as on Windows.
bool read_report(DeviceHandle handle, std::uint8_t* report, std::size_t length) {
    OpenDevice* open = open_device(handle);
    const std::size_t skip = open->numbered_reports ? 0 : 1;
    if (length <= skip) {
        return false;
    }
    if (skip == 1) {
        report[0] = 0;
    }
    return ::hid_read_timeout(open->device, report + skip, length - skip, reply_timeout_ms) > 0;
}

void wait_ms(std::uint32_t milliseconds) {
    morvel::sleep_monotonic_ms(milliseconds);
}

}  // namespace tessel::platform
