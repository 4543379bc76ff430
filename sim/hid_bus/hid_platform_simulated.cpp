// The platform seam over the simulated bus.
#include "hid_platform.h"
#include "simulated_bus.h"

namespace tessel::platform {
namespace {
// The bus is fetched anew on each call, so the functions below hold no state of their own.
sim::SimulatedBus& bus() {
    return sim::SimulatedBus::instance();
}
}  // namespace

Binding bind_hid() { return bus().bind(); }
void release_hid() { bus().release(); }
void tell_binding_failure(Binding binding) { bus().tell_binding_failure(binding); }
InterfaceWalk* open_interface_list() { return bus().open_list(); }
void close_interface_list(InterfaceWalk* list) { bus().close_list(list); }
// The list is dereferenced without a check, here and in the other member functions, so it must be
// one that open_interface_list returned and close_interface_list has not yet freed.
Member open_member(InterfaceWalk* list, std::uint32_t index, DeviceHandle& handle) {
    return bus().open_member(*list, index, handle);
}
void member_notes(InterfaceWalk* list, std::uint32_t index, MemberNotes& notes) {
    bus().member_notes(*list, index, notes);
}
// A simulated interface is known by its path, which a re-plug keeps.
std::size_t member_identity(InterfaceWalk* list, std::uint32_t index, char* identity, std::size_t capacity) {
    return bus().member_identity(*list, index, identity, capacity);
}
std::size_t member_path(InterfaceWalk* list, std::uint32_t index, char* path, std::size_t capacity) {
    return bus().member_path(*list, index, path, capacity);
}
bool read_ids(DeviceHandle handle, DeviceIds& ids) { return bus().read_ids(handle, ids); }
bool read_report_lengths(DeviceHandle handle, ReportLengths& lengths) { return bus().read_lengths(handle, lengths); }
// Handles pass through unchecked; the bus itself detects and counts closed or unknown ones.
void close_device(DeviceHandle handle) { bus().close(handle); }
bool write_report(DeviceHandle handle, const std::uint8_t* report, std::size_t length) {
    return bus().write(handle, report, length);
}
bool read_report(DeviceHandle handle, std::uint8_t* report, std::size_t length) {
    return bus().read(handle, report, length);
}
// This goes through wait, which runs the step hook first, whereas the panel driver's wait calls
// record_wait directly and bypasses the hook.
void wait_ms(std::uint32_t milliseconds) { bus().wait(milliseconds); }

}  // namespace tessel::platform
