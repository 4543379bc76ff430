// The Linux side of the platform seam: hidapi over hidraw lists, opens, writes and reads;
// the report lengths come from the report descriptor that sysfs exposes for each node.
#include "hid_platform.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "hidapi_walk.h"
#include "monotonic_sleep.h"
#include "node_descriptor.h"
#include "report_descriptor.h"
#include "supported_boards.h"

namespace tessel::platform {
namespace {

// An open node with what the walk learnt of it.
struct OpenDevice {
    hid_device* device;
    DeviceIds ids;
    ReportLayout layout;
    // A read gave up before its reply came: the reply may still be on its way.
    bool reply_may_come_late = false;
};

OpenDevice* open_device(DeviceHandle handle) {
    return static_cast<OpenDevice*>(handle);
}

// The open nodes live here, not on the heap: the table's rows and the member being judged
// are the most a walk holds at once.
struct OpenSlot {
    OpenDevice device;
    bool taken;
};
std::array<OpenSlot, max_devices + 1> open_slots{};

OpenDevice* take_slot(const OpenDevice& device) {
    for (OpenSlot& slot : open_slots) {
        if (!slot.taken) {
            slot = {device, true};
            return &slot.device;
        }
    }
    return nullptr;
}

void free_slot(OpenDevice* device) {
    for (OpenSlot& slot : open_slots) {
        if (&slot.device == device) {
            slot.taken = false;
        }
    }
}

// Why hidapi could not open a listed node, asked of the node itself: hidapi keeps no
// errno of its own. A node that opens now (it failed hidapi's HID requests) or is not
// there counts as gone.
Member why_not_opened(const char* path) {
    const int fd = ::open(path, O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return Member::gone;
    }
    return errno == EACCES || errno == EPERM ? Member::refused : Member::gone;
}

// How long a read waits for the board's reply before it counts as failed, and how long the
// next transfer then waits for that reply to come and go.
constexpr int reply_timeout_ms = 1000;

// More input reports than hidraw queues for a reader: a drain stops there even if the board
// keeps sending.
constexpr int most_queued_reports = 128;

InterfaceWalk the_walk{};

// hidraw leaves the id byte out of reports that are not numbered.
std::size_t id_bytes_on_the_wire(const OpenDevice& open) {
    return open.layout.numbered ? 0 : 1;
}

// Reads one input report into report, the id byte first as on Windows; the bytes that
// arrived, id byte included; 0 when none came in time, -1 when the node failed.
int read_input(const OpenDevice& open, std::uint8_t* report, std::size_t length, int timeout_ms) {
    const std::size_t skip = id_bytes_on_the_wire(open);
    if (length <= skip) {
        return -1;
    }
    report[0] = 0;
    const int read = ::hid_read_timeout(open.device, report + skip, length - skip, timeout_ms);
    return read <= 0 ? read : read + static_cast<int>(skip);
}

// No reply may pass for another request's: before a request goes out, a reply that a read
// gave up on is waited for (as long as a read waits) and dropped, and so is every input
// report already queued, such as a reply the board sent twice.
void drop_stale_input(OpenDevice& open) {
    std::array<std::uint8_t, longest_usable_report> scratch{};
    const std::size_t length = open.layout.lengths.input;
    if (open.reply_may_come_late) {
        open.reply_may_come_late = false;
        if (read_input(open, scratch.data(), length, reply_timeout_ms) < 0) {
            return;
        }
    }
    for (int dropped = 0; dropped < most_queued_reports; ++dropped) {
        if (read_input(open, scratch.data(), length, 0) <= 0) {
            return;
        }
    }
}

}  // namespace

Binding bind_hid() {
    return ::hid_init() == 0 ? Binding::bound : Binding::stack_unavailable;
}

void release_hid() {
    ::hid_exit();
}

// Linux tells nothing: hidapi has no parts to miss, and the library writes to no stream of its caller's.
void tell_binding_failure(Binding) {}

InterfaceWalk* open_interface_list() {
    the_walk = {};
    the_walk.devices = ::hid_enumerate(0, 0);
    return &the_walk;
}

void close_interface_list(InterfaceWalk* walk) {
    ::hid_free_enumeration(walk->devices);
    *walk = {};
}

// A node the user may not open (a keyboard, a board without the udev rule) is refused, and
// a node whose report descriptor declares no reports the transfers can carry is unusable:
// on Windows its capabilities could not be read.
Member open_member(InterfaceWalk* walk, std::uint32_t index, DeviceHandle& handle) {
    walk->problem = nullptr;
    const hid_device_info* member = member_at(*walk, index);
    if (member == nullptr) {
        return Member::none;
    }
    hid_device* device = ::hid_open_path(member->path);
    if (device == nullptr) {
        return why_not_opened(member->path);
    }
    DescriptorBuffer buffer;
    const DescriptorVerdict verdict = judge_descriptor(read_node_descriptor(member->path, buffer));
    if (verdict.problem != DescriptorProblem::none) {
        ::hid_close(device);
        walk->problem = describe(verdict.problem);
        return Member::unusable;
    }
    OpenDevice* open = take_slot({device, {member->vendor_id, member->product_id}, verdict.layout});
    if (open == nullptr) {
        ::hid_close(device);
        return Member::gone;
    }
    handle = open;
    return Member::opened;
}

void member_notes(InterfaceWalk* walk, std::uint32_t index, MemberNotes& notes) {
    notes = {};
    const hid_device_info* member = member_at(*walk, index);
    if (member == nullptr) {
        return;
    }
    notes = {true, {member->vendor_id, member->product_id}, walk->problem};
}

namespace {

// Text into out with a terminating zero; its length, or 0 when it does not fit.
std::size_t copy_text(std::string_view text, char* out, std::size_t capacity) {
    if (text.empty() || text.size() >= capacity) {
        return 0;
    }
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = '\0';
    return text.size();
}

}  // namespace

std::size_t member_path(InterfaceWalk* walk, std::uint32_t index, char* path, std::size_t capacity) {
    const hid_device_info* member = member_at(*walk, index);
    if (member == nullptr || member->path == nullptr) {
        return 0;
    }
    return copy_text(member->path, path, capacity);
}

namespace {

// The USB interface the node hangs from: /sys/class/hidraw/hidrawN links to
// .../<usb interface>/<hid device>/hidraw/hidrawN, and the hid device's name changes with
// each plug where the interface's path stays with the port.
std::size_t usb_place(const char* node_path, char* out, std::size_t capacity) {
    char link[512];
    if (!node_sysfs_path(node_path, "", link)) {
        return 0;
    }
    char target[512];
    const ssize_t read = ::readlink(link, target, sizeof target);
    if (read <= 0 || static_cast<std::size_t>(read) >= sizeof target) {
        return 0;
    }
    std::string_view place(target, static_cast<std::size_t>(read));
    for (int component = 0; component < 3; ++component) {
        const std::size_t cut = place.rfind('/');
        if (cut == std::string_view::npos) {
            return 0;
        }
        place = std::string_view(place.data(), cut);
    }
    while (place.starts_with("../")) {
        place.remove_prefix(3);
    }
    char text[512];
    const int written = std::snprintf(text, sizeof text, "port %.*s", static_cast<int>(place.size()), place.data());
    return written < 0 ? 0 : copy_text({text, std::min(static_cast<std::size_t>(written), sizeof text - 1)}, out, capacity);
}

}  // namespace

// hidapi gives the serial number as wide characters: kept when it is plain ASCII.
std::size_t member_identity(InterfaceWalk* walk, std::uint32_t index, char* identity, std::size_t capacity) {
    const hid_device_info* member = member_at(*walk, index);
    if (member == nullptr || member->path == nullptr) {
        return 0;
    }
    const wchar_t* serial = member->serial_number;
    if (serial != nullptr && *serial != L'\0') {
        char text[160] = "serial ";
        std::size_t length = std::strlen(text);
        bool plain = true;
        for (; *serial != L'\0' && length + 1 < sizeof text; ++serial) {
            plain = plain && *serial > L' ' && *serial < 0x7F;
            text[length++] = static_cast<char>(*serial);
        }
        if (plain && *serial == L'\0') {
            return copy_text({text, length}, identity, capacity);
        }
    }
    return usb_place(member->path, identity, capacity);
}

bool read_ids(DeviceHandle handle, DeviceIds& ids) {
    ids = open_device(handle)->ids;
    return true;
}

bool read_report_lengths(DeviceHandle handle, ReportLengths& lengths) {
    lengths = open_device(handle)->layout.lengths;
    return true;
}

void close_device(DeviceHandle handle) {
    OpenDevice* open = open_device(handle);
    ::hid_close(open->device);
    free_slot(open);
}

// hidraw takes the report id byte first, 0 for a device without numbered reports.
bool write_report(DeviceHandle handle, const std::uint8_t* report, std::size_t length) {
    OpenDevice* open = open_device(handle);
    drop_stale_input(*open);
    return ::hid_write(open->device, report, length) >= 0;
}

// The reply must reach byte 2, the value; a shorter one is no reply.
bool read_report(DeviceHandle handle, std::uint8_t* report, std::size_t length) {
    OpenDevice* open = open_device(handle);
    const int read = read_input(*open, report, length, reply_timeout_ms);
    if (read == 0) {
        open->reply_may_come_late = true;
    }
    return read >= shortest_usable_report;
}

void wait_ms(std::uint32_t milliseconds) {
    morvel::sleep_monotonic_ms(milliseconds);
}

}  // namespace tessel::platform
