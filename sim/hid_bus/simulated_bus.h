// A HID bus in memory, behind the same platform seam as the Win32 backend. It lists any
// sequence of interfaces, fails any step on request, hands reports to the endpoint behind
// each interface and, when asked, records every platform step, waits included, without
// sleeping.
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
    // The interface's system path; empty: "sim#hid#<id>". A path that cannot be had
    // is told as none.
    std::string path;
    bool path_readable = true;
};

struct Step {
    enum class Kind {
        bind,          // ok: bound; value: the Binding result
        release,
        binding_told,  // value: the Binding result told of
        list_open,
        list_close,
        member_query,  // value: member index; ok: a member was there
        open,          // interface_id; ok: opened
        read_ids,      // interface_id; ok
        read_caps,     // interface_id; ok; value: input length << 16 | output length, when ok
        close,         // interface_id
        write,         // interface_id, bytes; ok
        read,          // interface_id, bytes (what the host got); ok; value: the length asked for
        wait,          // value: milliseconds
        path_query,    // interface_id, or -1 past the listing; value: member index; ok: a path was given
    };
    Kind kind;
    int interface_id = -1;
    bool ok = true;
    std::uint32_t value = 0;
    std::vector<std::uint8_t> bytes;
};

// Misuse of the bus's resources, counted as it happens: a sound caller leaves all at zero.
struct Lifetime {
    int stale_handle_uses = 0;  // a handle that is closed or was never opened, closing included
    int binds_while_bound = 0;
    int releases_while_unbound = 0;
};

class SimulatedBus {
public:
    static SimulatedBus& instance();

    // No interfaces, a binding that succeeds, no recorded steps and none recorded from now
    // on, no open handles.
    void reset();

    // Adds an interface at the end of the listing; returns its id, its index in the listing.
    int plug(InterfaceSetup setup);
    // The interface leaves the listing, and its open handles fail every transfer.
    void unplug(int id);
    // Back in the listing; handles opened before the unplug stay dead.
    void plug_back(int id);
    // The set-up of a plugged interface, to change how its next steps go.
    InterfaceSetup& setup(int id);
    const InterfaceSetup& setup(int id) const;
    void set_binding(tessel::platform::Binding result);
    void fail_writes(int id, bool fail);
    void fail_reads(int id, bool fail);
    // Called at the start of every listing when set, so a host with no test to plug the
    // interfaces up front (the virtual DLL) can plug them on first use. reset() clears it.
    void set_population(std::function<void(SimulatedBus&)> populate) { populate_ = std::move(populate); }
    // Called before every seam step, with the kind of step about to run, so a fault can
    // strike between any two steps. reset() clears it.
    void set_step_hook(std::function<void(Step::Kind)> hook) { step_hook_ = std::move(hook); }
    int interface_count() const { return static_cast<int>(interfaces_.size()); }

    // Steps are recorded once asked for, until reset(): a host that never reads them (the
    // virtual DLL) keeps none, however long it runs.
    void record_steps() { recording_ = true; }
    const std::vector<Step>& steps() const { return steps_; }
    void clear_steps() { steps_.clear(); }
    std::vector<Step> steps_of(Step::Kind kind) const;
    // Reports written to one interface, as written.
    std::vector<std::vector<std::uint8_t>> written_reports(int id) const;
    int open_handle_count() const;
    bool hid_bound() const { return bound_; }
    const Lifetime& lifetime() const { return lifetime_; }

    // A wait that did not come through the library (the panel driver's), recorded alike.
    void record_wait(std::uint32_t milliseconds);
    // The bus's clock: every wait, the library's and the panel's, moves it on, and so does a
    // test that lets time pass; nothing else does. reset() sets it to 0.
    std::uint64_t clock_ms() const { return clock_ms_; }
    void advance_clock(std::uint64_t milliseconds) { clock_ms_ += milliseconds; }

    // The seam, as the platform functions forward it.
    tessel::platform::Binding bind();
    void release();
    void tell_binding_failure(tessel::platform::Binding binding);
    tessel::platform::InterfaceWalk* open_list();
    void close_list(tessel::platform::InterfaceWalk* list);
    tessel::platform::Member open_member(const tessel::platform::InterfaceWalk& walk, std::uint32_t index,
                                         tessel::platform::DeviceHandle& handle);
    // The ids as listed, readable or not: a listing has them without opening the member.
    void member_notes(const tessel::platform::InterfaceWalk& walk, std::uint32_t index,
                      tessel::platform::MemberNotes& notes) const;
    // The path as listed, readable or not, with no step of its own: a simulated interface
    // is known by its path, which a re-plug keeps.
    std::size_t member_identity(const tessel::platform::InterfaceWalk& walk, std::uint32_t index, char* identity,
                                std::size_t capacity) const;
    std::size_t member_path(const tessel::platform::InterfaceWalk& walk, std::uint32_t index, char* path,
                            std::size_t capacity);
    // The path an interface is listed under.
    std::string path_of(int id) const;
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
        int generation = 0;  // counts the unplugs
        bool fail_writes = false;
        bool fail_reads = false;
    };
    struct OpenHandle {
        int interface_id;
        bool open;
        int generation;  // the interface's plug generation when opened
    };

    // The interface behind an open handle, or null for a closed or unknown handle, which
    // counts as a stale use.
    Interface* interface_of(tessel::platform::DeviceHandle handle, int* id = nullptr);
    // Whether the handle still reaches its device: plugged, and not since unplugged.
    bool reachable(tessel::platform::DeviceHandle handle, const Interface* device) const;
    void before(Step::Kind kind) {
        if (step_hook_) {
            step_hook_(kind);
        }
    }
    void record(Step step) {
        if (recording_) {
            steps_.push_back(std::move(step));
        }
    }

    std::vector<Interface> interfaces_;
    std::vector<OpenHandle> handles_;
    tessel::platform::Binding binding_ = tessel::platform::Binding::bound;
    bool bound_ = false;
    bool recording_ = false;
    std::vector<Step> steps_;
    std::function<void(SimulatedBus&)> populate_;
    std::function<void(Step::Kind)> step_hook_;
    Lifetime lifetime_;
    std::uint64_t clock_ms_ = 0;
};

}  // namespace sim
