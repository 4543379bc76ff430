#include "simulated_bus.h"

#include <algorithm>
#include <cstring>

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
    return reinterpret_cast<std::size_t>(handle) - 1;
}

}  // namespace

SimulatedBus& SimulatedBus::instance() {
    static SimulatedBus bus;
    return bus;
}

void SimulatedBus::reset() {
    *this = SimulatedBus{};
}

int SimulatedBus::plug(InterfaceSetup setup) {
    interfaces_.push_back(Interface{std::move(setup)});
    return static_cast<int>(interfaces_.size()) - 1;
}

void SimulatedBus::unplug(int id) {
    interfaces_.at(static_cast<std::size_t>(id)).plugged = false;
}

void SimulatedBus::set_binding(Binding result) {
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
        if (step.kind == Step::Kind::write && step.interface == id && step.ok) {
            reports.push_back(step.bytes);
        }
    }
    return reports;
}

int SimulatedBus::open_handle_count() const {
    return static_cast<int>(std::count_if(handles_.begin(), handles_.end(), [](const OpenHandle& h) { return h.open; }));
}

void SimulatedBus::record_wait(std::uint32_t milliseconds) {
    record({.kind = Step::Kind::wait, .value = milliseconds});
}

Binding SimulatedBus::bind() {
    bound_ = binding_ == Binding::bound;
    record({.kind = Step::Kind::bind, .ok = bound_});
    return binding_;
}

void SimulatedBus::release() {
    bound_ = false;
    record({.kind = Step::Kind::release});
}

void SimulatedBus::show_message(const char* text, const char* caption) {
    record({.kind = Step::Kind::message, .text = text, .caption = caption});
}

tessel::platform::InterfaceList SimulatedBus::open_list() {
    if (populate_) {
        populate_(*this);
    }
    auto* walk = new tessel::platform::InterfaceWalk;
    for (std::size_t id = 0; id < interfaces_.size(); ++id) {
        if (interfaces_[id].plugged) {
            walk->listing.push_back(static_cast<int>(id));
        }
    }
    record({.kind = Step::Kind::list_open});
    return walk;
}

void SimulatedBus::close_list(tessel::platform::InterfaceList list) {
    delete list;
    record({.kind = Step::Kind::list_close});
}

Member SimulatedBus::open_member(const tessel::platform::InterfaceWalk& walk, std::uint32_t index,
                                 DeviceHandle& handle) {
    const bool listed = index < walk.listing.size();
    record({.kind = Step::Kind::member_query, .ok = listed, .value = index});
    if (!listed) {
        return Member::none;
    }
    const int id = walk.listing[index];
    const bool opens = interfaces_[static_cast<std::size_t>(id)].setup.opens;
    record({.kind = Step::Kind::open, .interface = id, .ok = opens});
    if (!opens) {
        return Member::not_opened;
    }
    handles_.push_back({id, true});
    handle = to_handle(handles_.size() - 1);
    return Member::opened;
}

SimulatedBus::Interface* SimulatedBus::interface_of(DeviceHandle handle, int* id) {
    const std::size_t index = to_index(handle);
    if (handle == nullptr || index >= handles_.size() || !handles_[index].open) {
        return nullptr;
    }
    if (id != nullptr) {
        *id = handles_[index].interface;
    }
    return &interfaces_[static_cast<std::size_t>(handles_[index].interface)];
}

bool SimulatedBus::read_ids(DeviceHandle handle, tessel::platform::DeviceIds& ids) {
    int id = -1;
    Interface* device = interface_of(handle, &id);
    const bool ok = device != nullptr && device->plugged && device->setup.ids_readable;
    record({.kind = Step::Kind::read_ids, .interface = id, .ok = ok});
    if (ok) {
        ids = {device->setup.vendor_id, device->setup.product_id};
    }
    return ok;
}

bool SimulatedBus::read_lengths(DeviceHandle handle, tessel::platform::ReportLengths& lengths) {
    int id = -1;
    Interface* device = interface_of(handle, &id);
    const bool ok = device != nullptr && device->plugged && device->setup.caps_readable;
    record({.kind = Step::Kind::read_caps, .interface = id, .ok = ok});
    if (ok) {
        lengths = {device->setup.input_length, device->setup.output_length};
    }
    return ok;
}

void SimulatedBus::close(DeviceHandle handle) {
    int id = -1;
    if (interface_of(handle, &id) != nullptr) {
        handles_[to_index(handle)].open = false;
    }
    record({.kind = Step::Kind::close, .interface = id});
}

bool SimulatedBus::write(DeviceHandle handle, const std::uint8_t* report, std::size_t length) {
    int id = -1;
    Interface* device = interface_of(handle, &id);
    const bool ok = device != nullptr && device->plugged && !device->fail_writes;
    record({.kind = Step::Kind::write, .interface = id, .ok = ok, .bytes = {report, report + length}});
    if (ok && device->setup.endpoint) {
        device->setup.endpoint->receive_output_report({report, length});
    }
    return ok;
}

bool SimulatedBus::read(DeviceHandle handle, std::uint8_t* report, std::size_t length) {
    int id = -1;
    Interface* device = interface_of(handle, &id);
    std::optional<std::vector<std::uint8_t>> input;
    if (device != nullptr && device->plugged && !device->fail_reads && device->setup.endpoint) {
        input = device->setup.endpoint->next_input_report();
    }
    if (!input) {
        record({.kind = Step::Kind::read, .interface = id, .ok = false});
        return false;
    }
    // Like ReadFile on a HID handle, the host gets at most the length it asked for.
    input->resize(std::min(input->size(), length));
    std::memcpy(report, input->data(), input->size());
    record({.kind = Step::Kind::read, .interface = id, .bytes = *input});
    return true;
}

void SimulatedBus::wait(std::uint32_t milliseconds) {
    record_wait(milliseconds);
}

}  // namespace sim
