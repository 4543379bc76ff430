/*
 * Stands in for the device with two shared objects, the listing and the counts. null_platform_list
 * sets how many members a walk has; open_member turns an index into a handle, and read_ids turns
 * the handle back to tell the board from the foreign devices. Reports and waits only raise the
 * counts, which the benchmarks read afterwards. The panel's clock is kept apart from them.
 */
#include "null_platform.h"

#include <cstring>

#include "hid_platform.h"
#include "panel_wait.h"

namespace tessel::platform {
// Holds only the length: the position in a walk is the index the caller passes.
struct InterfaceWalk {
    std::uint32_t members;
};
}  // namespace tessel::platform

namespace bench {
namespace {

constexpr std::uint16_t board_vendor = 0x1352;
constexpr std::uint16_t board_product = 0x0100;
constexpr std::uint16_t foreign_vendor = 0x046D;
constexpr std::uint16_t report_length = 9;

// One static list serves every walk, so closing it frees nothing.
tessel::platform::InterfaceWalk walk{1};
NullPlatformCounts counts;

// Handles are the members' indices plus one, so that none is null.
std::uint32_t member_of(tessel::platform::DeviceHandle handle) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle) - 1);
}

}  // namespace

void null_platform_list(std::uint32_t interfaces) {
    walk.members = interfaces;
    counts = {};
}

const NullPlatformCounts& null_platform_counts() {
    return counts;
}

void null_platform_clear_counts() {
    counts = {};
}

}  // namespace bench

namespace tessel::platform {

Binding bind_hid() { return Binding::bound; }
void release_hid() {}
void tell_binding_failure(Binding) {}
InterfaceWalk* open_interface_list() { return &bench::walk; }
void close_interface_list(InterfaceWalk*) {}

Member open_member(InterfaceWalk* list, std::uint32_t index, DeviceHandle& handle) {
    if (index >= list->members) {
        return Member::none;
    }
    handle = reinterpret_cast<DeviceHandle>(static_cast<std::uintptr_t>(index) + 1);
    return Member::opened;
}

void member_notes(InterfaceWalk*, std::uint32_t, MemberNotes& notes) { notes = {}; }

std::size_t member_identity(InterfaceWalk* list, std::uint32_t index, char* identity, std::size_t capacity) {
    return member_path(list, index, identity, capacity);
}

// Every member is named by its index: "null#<index>".
std::size_t member_path(InterfaceWalk* list, std::uint32_t index, char* path, std::size_t capacity) {
    if (index >= list->members) {
        return 0;
    }
    // Ten digits hold the largest 32-bit index, 4294967295.
    char digits[10];
    std::size_t count = 0;
    do {
        // Digits come out last first: 120 is stored as 0, 2, 1, and the copy loop below reverses
        // them.
        digits[count++] = static_cast<char>('0' + index % 10);
        index /= 10;
    } while (index != 0);
    constexpr char prefix[] = "null#";
    const std::size_t length = sizeof prefix - 1 + count;
    // The terminator needs a byte too: "null#7" has length 6 and needs a capacity of 7. When it
    // does not fit, path is left untouched.
    if (length >= capacity) {
        return 0;
    }
    std::memcpy(path, prefix, sizeof prefix - 1);
    for (std::size_t i = 0; i < count; ++i) {
        path[sizeof prefix - 1 + i] = digits[count - 1 - i];
    }
    path[length] = '\0';
    return length;
}

bool read_ids(DeviceHandle handle, DeviceIds& ids) {
    // With 10 members the last has index 9 and handle 10; member_of gives 9, and 9 + 1 equals 10,
    // so it is the board.
    const bool board = bench::member_of(handle) + 1 == bench::walk.members;
    ids = board ? DeviceIds{bench::board_vendor, bench::board_product} : DeviceIds{bench::foreign_vendor, 0xC52B};
    return true;
}

bool read_report_lengths(DeviceHandle, ReportLengths& lengths) {
    lengths = {bench::report_length, bench::report_length};
    return true;
}

void close_device(DeviceHandle) {}

bool write_report(DeviceHandle, const std::uint8_t*, std::size_t) {
    ++bench::counts.reports_written;
    return true;
}

// The board echoes nothing in particular: byte 2 of the reply is 0x5A.
bool read_report(DeviceHandle, std::uint8_t* report, std::size_t length) {
    std::memset(report, 0, length);
    // Needs a length of at least 3; read_report_lengths gives 9.
    report[2] = 0x5A;
    ++bench::counts.reports_read;
    return true;
}

// Adds to the same sum as the panel's wait below but does not move the panel's clock.
void wait_ms(std::uint32_t milliseconds) {
    bench::counts.waited_ms += milliseconds;
}

}  // namespace tessel::platform

namespace {

// Time as the panel's waits make it, which no clearing of the counts sets back.
std::uint64_t panel_clock_ms = 0;

}  // namespace

void morvel::panel::wait_ms(std::uint32_t milliseconds) {
    bench::counts.waited_ms += milliseconds;
    panel_clock_ms += milliseconds;
}

std::uint64_t morvel::panel::clock_ms() {
    return panel_clock_ms;
}
