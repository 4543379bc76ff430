// A HID bus in memory, behind the same platform seam as the Win32 backend. It lists any
// sequence of interfaces, fails any step on request, hands reports to the endpoint behind
// each interface and records every platform step, waits included, without sleeping.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "hid_platform.h"

namespace tessel::platform {
// A simulated walk: the interfaces plugged when its list was made, in listing order.
struct InterfaceWalk {
    std::vector<int> listing;
};
}  // namespace tessel::platform

namespace sim {

// The far side of an interface: the emulated board, or a test's own device.
class ReportEndpoint {
public:
    virtual ~ReportEndpoint() = default;
    // The whole report as written, report id byte first.
    virtual void receive_output_report(std::span<const std::uint8_t> report) = 0;
    // The next input report the device holds for the host; without one a read fails,
    // since nothing here can block.
    virtual std::optional<std::vector<std::uint8_t>> next_input_report() = 0;
};

struct InterfaceSetup {
    std::uint16_t vendor_id = 0x1352;
    std::uint16_t product_id = 0x0100;
    bool opens = true;
    bool ids_readable = true;
    bool caps_readable = true;
    std::uint16_t input_length = 9;
    std::uint16_t output_length = 9;
    std::shared_ptr<ReportEndpoint> endpoint;  // null: written reports are only recorded
};

struct Step {
    enum class Kind {
        bind,          // ok: bound
        release,
        message,       // text, caption
        list_open,
        list_close,
        member_query,  // value: member index; ok: a member was there
        open,          // interface; ok: opened
        read_ids,      // interface; ok
        read_caps,     // interface; ok
        close,         // interface
        write,         // interface, bytes; ok
        read,          // interface, bytes (what the host got); ok
        wait,          // value: milliseconds
    };
    Kind kind;
    int interface = -1;
    bool ok = true;
    std::uint32_t value = 0;
    std::vector<std::uint8_t> bytes;
    std::string text;
    std::string caption;
};

class SimulatedBus {
public:
    static SimulatedBus& instance();

    // No interfaces, a binding that succeeds, no recorded steps, no open handles.
    void reset();

    // Adds an interface at the end of the listing; returns its id, its index in the listing.
    int plug(InterfaceSetup setup);
    // The interface leaves the listing, and its open handles fail every transfer.
    void unplug(int id);
    void set_binding(tessel::platform::Binding result);
    void fail_writes(int id, bool fail);
    void fail_reads(int id, bool fail);
    // Called at the start of every listing when set, so a host with no test to plug the
    // interfaces up front (the virtual DLL) can plug them on first use. reset() clears it.
    void set_population(std::function<void(SimulatedBus&)> populate) { populate_ = std::move(populate); }

    const std::vector<Step>& steps() const { return steps_; }
    void clear_steps() { steps_.clear(); }
    std::vector<Step> steps_of(Step::Kind kind) const;
    // Reports written to one interface, as written.
    std::vector<std::vector<std::uint8_t>> written_reports(int id) const;
    int open_handle_count() const;
    bool hid_bound() const { return bound_; }

    // A wait that did not come through the library (the panel driver's), recorded alike.
    void record_wait(std::uint32_t milliseconds);

    // The seam, as the platform functions forward it.
    tessel::platform::Binding bind();
    void release();
    void show_message(const char* text, const char* caption);
    tessel::platform::InterfaceList open_list();
    void close_list(tessel::platform::InterfaceList list);
    tessel::platform::Member open_member(const tessel::platform::InterfaceWalk& walk, std::uint32_t index,
                                         tessel::platform::DeviceHandle& handle);
    bool read_ids(tessel::platform::DeviceHandle handle, tessel::platform::DeviceIds& ids);
    bool read_lengths(tessel::platform::DeviceHandle handle, tessel::platform::ReportLengths& lengths);
    void close(tessel::platform::DeviceHandle handle);
    bool write(tessel::platform::DeviceHandle handle, const std::uint8_t* report, std::size_t length);
    bool read(tessel::platform::DeviceHandle handle, std::uint8_t* report, std::size_t length);
    void wait(std::uint32_t milliseconds);

private:
    struct Interface {
        InterfaceSetup setup;
        bool plugged = true;
        bool fail_writes = false;
        bool fail_reads = false;
    };
    struct OpenHandle {
        int interface;
        bool open;
    };

    // The interface behind an open handle, or null for a closed or unknown handle.
    Interface* interface_of(tessel::platform::DeviceHandle handle, int* id = nullptr);
    void record(Step step) { steps_.push_back(std::move(step)); }

    std::vector<Interface> interfaces_;
    std::vector<OpenHandle> handles_;
    tessel::platform::Binding binding_ = tessel::platform::Binding::bound;
    bool bound_ = false;
    std::vector<Step> steps_;
    std::function<void(SimulatedBus&)> populate_;
};

}  // namespace sim
