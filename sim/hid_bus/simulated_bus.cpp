/*
 * Keeps interfaces and handles in two vectors that only grow until reset(), so an interface id or
 * a handle is simply a position and stays valid after an unplug or a close. Seam calls, apart from
 * member_notes and member_identity, run the step hook before they act and record the outcome. A
 * transfer goes from handle to handle record to interface, then checks that the interface is still
 * in the plug generation the handle was opened in, and only then reaches the endpoint. The hook
 * may change the bus, so state is looked up after it has run.
 */
#include "simulated_bus.h"

#include <algorithm>

namespace sim {

using tessel::platform::Binding;
using tessel::platform::DeviceHandle;
using tessel::platform::Member;

namespace {

// Handles are 1-based indices into the handle records, so null is never a valid handle.
DeviceHandle to_handle(std::size_t index) {
    return reinterpret_cast<DeviceHandle>(index + 1);
}

std::size_t to_index(DeviceHandle handle) {
    // Null wraps round to the largest index, which interface_of rejects along with other values
    // out of range.
    return reinterpret_cast<std::size_t>(handle) - 1;
}

}  // namespace

SimulatedBus& SimulatedBus::instance() {
    static SimulatedBus bus;
    return bus;
}

// Assigning a fresh object resets every member through its default initialiser, so a new member
// needs no line here.
void SimulatedBus::reset() {
    *this = SimulatedBus{};
}

int SimulatedBus::plug(InterfaceSetup setup) {
    // Growing the vector can move its elements, so a reference from setup() must not be kept
    // across a plug.
    interfaces_.push_back(Interface{std::move(setup)});
    return static_cast<int>(interfaces_.size()) - 1;
}

void SimulatedBus::unplug(int id) {
    Interface& device = interfaces_.at(static_cast<std::size_t>(id));
    // Only a real unplug counts, so a repeated call leaves the generation alone.
    if (device.plugged) {
        device.plugged = false;
        ++device.generation;
    }
}

void SimulatedBus::plug_back(int id) {
    // The generation is not turned back. A handle opened at generation 0 still differs from the
    // interface's 1 after an unplug and a return, and stays dead.
    interfaces_.at(static_cast<std::size_t>(id)).plugged = true;
}

InterfaceSetup& SimulatedBus::setup(int id) {
    // An unknown id throws std::out_of_range; a negative one converts to a huge index and does the
    // same.
    return interfaces_.at(static_cast<std::size_t>(id)).setup;
}

const InterfaceSetup& SimulatedBus::setup(int id) const {
    return interfaces_.at(static_cast<std::size_t>(id)).setup;
}

void SimulatedBus::set_binding(Binding result) {
    // This changes what the next bind() returns; a binding already made stays as it is.
    binding_ = result;
}

void SimulatedBus::fail_writes(int id, bool fail) {
    interfaces_.at(static_cast<std::size_t>(id)).fail_writes = fail;
}

void SimulatedBus::fail_reads(int id, bool fail) {
    interfaces_.at(static_cast<std::size_t>(id)).fail_reads = fail;
}

std::vector<Step> SimulatedBus::steps_of(Step::Kind kind) const {
    std::vector<Step> found;
    std::copy_if(steps_.begin(), steps_.end(), std::back_inserter(found),
                 [kind](const Step& step) { return step.kind == kind; });
    return found;
}

std::vector<std::vector<std::uint8_t>> SimulatedBus::written_reports(int id) const {
    std::vector<std::vector<std::uint8_t>> reports;
    for (const Step& step : steps_) {
        // Refused writes are left out. The reports come from the recorded steps, so none appear
        // unless recording was on, and clear_steps() removes them.
        if (step.kind == Step::Kind::write && step.interface_id == id && step.ok) {
            reports.push_back(step.bytes);
        }
    }
    return reports;
}

int SimulatedBus::open_handle_count() const {
    return static_cast<int>(std::count_if(handles_.begin(), handles_.end(), [](const OpenHandle& h) { return h.open; }));
}

void SimulatedBus::record_wait(std::uint32_t milliseconds) {
    // The clock moves even when steps are not being recorded.
    clock_ms_ += milliseconds;
    record({.kind = Step::Kind::wait, .value = milliseconds});
}

Binding SimulatedBus::bind() {
    before(Step::Kind::bind);
    // Misuse is counted but not refused: the bind goes on, and its result replaces the earlier
    // state.
    if (bound_) {
        ++lifetime_.binds_while_bound;
    }
    bound_ = binding_ == Binding::bound;
    record({.kind = Step::Kind::bind, .ok = bound_, .value = static_cast<std::uint32_t>(binding_)});
    return binding_;
}

void SimulatedBus::release() {
    before(Step::Kind::release);
    if (!bound_) {
        ++lifetime_.releases_while_unbound;
    }
    bound_ = false;
    record({.kind = Step::Kind::release});
}

void SimulatedBus::tell_binding_failure(Binding binding) {
    before(Step::Kind::binding_told);
    record({.kind = Step::Kind::binding_told, .value = static_cast<std::uint32_t>(binding)});
}

tessel::platform::InterfaceWalk* SimulatedBus::open_list() {
    before(Step::Kind::list_open);
    // This runs before the walk is filled, so interfaces plugged here appear in this very listing.
    // It runs for each listing, so a callback that plugs without checking adds its interfaces
    // again every time.
    if (populate_) {
        populate_(*this);
    }
    // The caller owns the walk until it hands it to close_list, which deletes it.
    auto* walk = new tessel::platform::InterfaceWalk;
    for (std::size_t id = 0; id < interfaces_.size(); ++id) {
        if (interfaces_[id].plugged) {
            // The walk is a snapshot of ids: a later unplug does not shorten it, and a later plug
            // does not extend it.
            walk->listing.push_back(static_cast<int>(id));
        }
    }
    record({.kind = Step::Kind::list_open});
    return walk;
}

void SimulatedBus::close_list(tessel::platform::InterfaceWalk* list) {
    before(Step::Kind::list_close);
    delete list;
    record({.kind = Step::Kind::list_close});
}

Member SimulatedBus::open_member(const tessel::platform::InterfaceWalk& walk, std::uint32_t index,
                                 DeviceHandle& handle) {
    before(Step::Kind::member_query);
    const bool listed = index < walk.listing.size();
    record({.kind = Step::Kind::member_query, .ok = listed, .value = index});
    if (!listed) {
        // A member past the end is told apart from one that is listed but fails to open, so a
        // caller can stop on the first and skip the second.
        return Member::none;
    }
    const int id = walk.listing[index];
    // The hook runs a second time here and may unplug or add interfaces, so the device reference
    // is taken only afterwards and plugged is tested again.
    before(Step::Kind::open);
    // Listed, but gone since the listing was made: the open fails as it would on a device.
    const Interface& device = interfaces_[static_cast<std::size_t>(id)];
    const bool opens = device.setup.opens && device.plugged;
    record({.kind = Step::Kind::open, .interface_id = id, .ok = opens});
    if (!opens) {
        return Member::gone;
    }
    // The handle remembers the current generation, which reachable() later compares with the
    // interface's own.
    handles_.push_back({id, true, device.generation});
    handle = to_handle(handles_.size() - 1);
    return Member::opened;
}

void SimulatedBus::member_notes(const tessel::platform::InterfaceWalk& walk, std::uint32_t index,
                                tessel::platform::MemberNotes& notes) const {
    // Clearing first means an index past the listing leaves default notes, not those of an earlier
    // member.
    notes = {};
    if (index < walk.listing.size()) {
        const InterfaceSetup& listed = setup(walk.listing[index]);
        notes = {true, {listed.vendor_id, listed.product_id}, nullptr};
    }
}

std::size_t SimulatedBus::member_identity(const tessel::platform::InterfaceWalk& walk, std::uint32_t index,
                                         char* identity, std::size_t capacity) const {
    if (index >= walk.listing.size()) {
        return 0;
    }
    const std::string text = path_of(walk.listing[index]);
    // The terminator needs room too: the nine characters of "sim#hid#3" need a capacity of at
    // least 10. A path that does not fit is not cut short but gives 0, the same as no member.
    if (text.size() >= capacity) {
        return 0;
    }
    text.copy(identity, text.size());
    identity[text.size()] = '\0';
    return text.size();
}

std::string SimulatedBus::path_of(int id) const {
    const std::string& path = setup(id).path;
    return path.empty() ? "sim#hid#" + std::to_string(id) : path;
}

std::size_t SimulatedBus::member_path(const tessel::platform::InterfaceWalk& walk, std::uint32_t index, char* path,
                                      std::size_t capacity) {
    before(Step::Kind::path_query);
    const bool listed = index < walk.listing.size();
    const int id = listed ? walk.listing[index] : -1;
    const std::string text = listed ? path_of(id) : std::string();
    // The listed test must come first, because id is -1 for an index past the end and may not be
    // used to look up an interface.
    const bool given = listed && interfaces_[static_cast<std::size_t>(id)].setup.path_readable && text.size() < capacity;
    record({.kind = Step::Kind::path_query, .interface_id = id, .ok = given, .value = index});
    if (!given) {
        return 0;
    }
    std::copy(text.begin(), text.end(), path);
    path[text.size()] = '\0';
    return text.size();
}

// An unplugged interface is still returned, since its handle remains open; reachable() decides
// whether a transfer gets through. On a stale handle id is left untouched, so callers start it at
// -1 and record that.
SimulatedBus::Interface* SimulatedBus::interface_of(DeviceHandle handle, int* id) {
    const std::size_t index = to_index(handle);
    if (handle == nullptr || index >= handles_.size() || !handles_[index].open) {
        ++lifetime_.stale_handle_uses;
        return nullptr;
    }
    if (id != nullptr) {
        *id = handles_[index].interface_id;
    }
    return &interfaces_[static_cast<std::size_t>(handles_[index].interface_id)];
}

bool SimulatedBus::reachable(DeviceHandle handle, const Interface* device) const {
    // The null test comes first, so the handle is used as an index only after interface_of has
    // accepted it.
    return device != nullptr && device->plugged && handles_[to_index(handle)].generation == device->generation;
}

bool SimulatedBus::read_ids(DeviceHandle handle, tessel::platform::DeviceIds& ids) {
    before(Step::Kind::read_ids);
    int id = -1;
    Interface* device = interface_of(handle, &id);
    const bool ok = reachable(handle, device) && device->setup.ids_readable;
    record({.kind = Step::Kind::read_ids, .interface_id = id, .ok = ok});
    // On failure the caller's ids keep their old contents.
    if (ok) {
        ids = {device->setup.vendor_id, device->setup.product_id};
    }
    return ok;
}

bool SimulatedBus::read_lengths(DeviceHandle handle, tessel::platform::ReportLengths& lengths) {
    before(Step::Kind::read_caps);
    int id = -1;
    Interface* device = interface_of(handle, &id);
    const bool ok = reachable(handle, device) && device->setup.caps_readable;
    if (!ok) {
        record({.kind = Step::Kind::read_caps, .interface_id = id, .ok = false});
        return false;
    }
    lengths = {device->setup.input_length, device->setup.output_length};
    // Lengths of 9 and 9 are recorded as 0x00090009.
    const auto packed = static_cast<std::uint32_t>(lengths.input) << 16 | lengths.output;
    record({.kind = Step::Kind::read_caps, .interface_id = id, .value = packed});
    return true;
}

void SimulatedBus::close(DeviceHandle handle) {
    before(Step::Kind::close);
    int id = -1;
    // Closing needs only an open handle, not a plugged device, so handles can be released after an
    // unplug. A second close counts as a stale use and is recorded with id -1.
    if (interface_of(handle, &id) != nullptr) {
        handles_[to_index(handle)].open = false;
    }
    record({.kind = Step::Kind::close, .interface_id = id});
}

bool SimulatedBus::write(DeviceHandle handle, const std::uint8_t* report, std::size_t length) {
    before(Step::Kind::write);
    int id = -1;
    Interface* device = interface_of(handle, &id);
    const bool ok = reachable(handle, device) && !device->fail_writes;
    // The write is recorded before the endpoint sees the report, so anything the endpoint records
    // in response comes after it. The bytes are copied even for a failed write, so report must be
    // readable for length bytes in either case.
    record({.kind = Step::Kind::write, .interface_id = id, .ok = ok, .bytes = {report, report + length}});
    if (ok && device->setup.endpoint) {
        device->setup.endpoint->receive_output_report({report, length});
    }
    return ok;
}

bool SimulatedBus::read(DeviceHandle handle, std::uint8_t* report, std::size_t length) {
    before(Step::Kind::read);
    int id = -1;
    Interface* device = interface_of(handle, &id);
    std::optional<std::vector<std::uint8_t>> input;
    // Like ReadFile on a HID handle, a buffer shorter than the device's input report gets
    // nothing, and the report stays for the next read.
    if (reachable(handle, device) && !device->fail_reads && device->setup.endpoint &&
        length >= device->setup.input_length) {
        // This takes the report from the endpoint, so the conditions above must all hold first or
        // a refused read would lose it.
        input = device->setup.endpoint->next_input_report();
    }
    const auto asked = static_cast<std::uint32_t>(length);
    if (!input) {
        record({.kind = Step::Kind::read, .interface_id = id, .ok = false, .value = asked});
        return false;
    }
    // A device whose reply is longer than the report it declares: the host gets what fits.
    input->resize(std::min(input->size(), length));
    // An empty reply has no data pointer, which memcpy may not be given even for 0 bytes.
    std::copy(input->begin(), input->end(), report);
    // The value is the length asked for and the bytes are what was delivered. A 12-byte reply read
    // into 9 bytes records 9 and drops the last three; after a shorter reply the rest of the
    // caller's buffer is untouched.
    record({.kind = Step::Kind::read, .interface_id = id, .value = asked, .bytes = *input});
    return true;
}

void SimulatedBus::wait(std::uint32_t milliseconds) {
    before(Step::Kind::wait);
    record_wait(milliseconds);
}

}  // namespace sim
