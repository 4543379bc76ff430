// Any bus, any faults between any two platform steps, any sequence of the six calls with any
// arguments: after every call the library's steps, results and state are checked against
// its model, and at the end a uio_free must leave nothing open and nothing bound.
#include <fuzzer/FuzzedDataProvider.h>

#include <deque>
#include <memory>
#include <utility>

#include "bus_plan.h"
#include "fresh_library.h"
#include "library_model.h"
#include "simulated_bus.h"
#include "tessel.h"

namespace {

using fuzz_bus::Call;
using fuzz_bus::Export;
using fuzz_bus::Fault;
using fuzz_bus::FaultKind;

// Every interface's far side: holds the one reply the current call may read.
class ReplyBox : public sim::ReportEndpoint {
public:
    void receive_output_report(std::span<const std::uint8_t>) override {}
    std::optional<std::vector<std::uint8_t>> next_input_report() override { return std::exchange(reply_, std::nullopt); }
    void hold(std::optional<std::vector<std::uint8_t>> reply) { reply_ = std::move(reply); }

private:
    std::optional<std::vector<std::uint8_t>> reply_;
};

void strike(sim::SimulatedBus& bus, const Fault& fault) {
    if (fault.kind == FaultKind::set_binding) {
        bus.set_binding(fault.binding);
        return;
    }
    if (bus.interface_count() == 0) {
        return;
    }
    const int id = fault.interface;
    switch (fault.kind) {
    case FaultKind::unplug: bus.unplug(id); break;
    case FaultKind::plug_back: bus.plug_back(id); break;
    case FaultKind::fail_writes: bus.fail_writes(id, true); break;
    case FaultKind::heal_writes: bus.fail_writes(id, false); break;
    case FaultKind::fail_reads: bus.fail_reads(id, true); break;
    case FaultKind::heal_reads: bus.fail_reads(id, false); break;
    case FaultKind::refuse_open: bus.setup(id).opens = false; break;
    case FaultKind::allow_open: bus.setup(id).opens = true; break;
    case FaultKind::refuse_caps: bus.setup(id).caps_readable = false; break;
    case FaultKind::allow_caps: bus.setup(id).caps_readable = true; break;
    case FaultKind::set_binding: break;
    case FaultKind::reenter: break;
    }
}

// The caller's integer between two guard words: uio_inp must write the middle one or none.
struct CallerInteger {
    static constexpr std::int32_t guard = 0x5EA1ED;
    std::int32_t before = guard;
    std::int32_t value = 0;
    std::int32_t after = guard;
    bool guards_intact() const { return before == guard && after == guard; }
};

std::int32_t invoke(const Call& call, CallerInteger& caller) {
    const auto [first, second, third, fourth] = call.arguments;
    switch (call.which) {
    case Export::find: return uio_find(first, second, third, fourth);
    case Export::getdevs: return uio_getdevs(first, second, third, fourth);
    case Export::seldev: return uio_seldev(first, second, third, fourth);
    case Export::free: return uio_free(first, second, third, fourth);
    case Export::out: return uio_out(first, second, third, fourth);
    case Export::inp: return uio_inp(call.null_value_out ? nullptr : &caller.value, second, third, fourth);
    }
    return 0;
}

fuzz_bus::Made make(const Call& call) {
    CallerInteger caller;
    caller.value = call.caller_value;
    const std::int32_t result = invoke(call, caller);
    return {&call, result, caller.value, caller.guards_intact()};
}

// The faults of one call, each struck just before its step; the rest after the call. A
// call from a message box is made at the first box at or after its step, one level deep,
// and never after the call.
class FaultSchedule {
public:
    explicit FaultSchedule(sim::SimulatedBus& bus) : bus_(bus) {}

    void arm(const std::vector<Fault>& faults) {
        pending_ = faults;
        reentered_.clear();
        step_ = 0;
    }
    // The faults due are taken out first: a call made from a message box comes back here
    // for its own steps.
    void before_step(sim::Step::Kind kind) {
        std::vector<Fault> due;
        bool reentering = inside_;  // one call from a box, one level deep
        for (auto fault = pending_.begin(); fault != pending_.end();) {
            const bool reenter = fault->kind == FaultKind::reenter;
            if (reenter ? kind == sim::Step::Kind::binding_told && fault->at_step <= step_ && !reentering
                        : fault->at_step == step_) {
                reentering = reentering || reenter;
                due.push_back(*fault);
                fault = pending_.erase(fault);
            } else {
                ++fault;
            }
        }
        ++step_;
        for (const Fault& fault : due) {
            strike_now(fault);
        }
    }
    void strike_rest() {
        for (const Fault& fault : pending_) {
            if (fault.kind != FaultKind::reenter) {
                strike(bus_, fault);
            }
        }
        pending_.clear();
    }
    std::deque<fuzz_bus::Made> reentered() { return std::move(reentered_); }

private:
    void strike_now(const Fault& fault) {
        if (fault.kind != FaultKind::reenter) {
            strike(bus_, fault);
            return;
        }
        bus_.set_binding(fault.binding);
        inside_ = true;
        reentered_.push_back(make(*fault.call));
        inside_ = false;
    }

    sim::SimulatedBus& bus_;
    std::vector<Fault> pending_;
    std::deque<fuzz_bus::Made> reentered_;
    int step_ = 0;
    bool inside_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    test_support::load_library_afresh();
    sim::SimulatedBus& bus = sim::SimulatedBus::instance();

    const fuzz_bus::Bus plan = fuzz_bus::decode_bus(input);
    bus.set_binding(plan.binding);
    const auto replies = std::make_shared<ReplyBox>();
    for (sim::InterfaceSetup setup : plan.interfaces) {
        setup.endpoint = replies;
        bus.plug(std::move(setup));
    }
    FaultSchedule schedule(bus);
    bus.set_step_hook([&schedule](sim::Step::Kind kind) { schedule.before_step(kind); });

    fuzz_bus::LibraryModel model(bus);
    while (const std::optional<Call> call = fuzz_bus::decode_call(input, bus.interface_count())) {
        bus.clear_steps();
        replies->hold(call->reply);
        schedule.arm(call->faults);
        const fuzz_bus::Made made = make(*call);
        model.check_call(made, schedule.reentered());
        schedule.strike_rest();
    }

    bus.set_step_hook(nullptr);
    bus.clear_steps();
    const Call release{.which = Export::free};
    model.check_call(make(release));
    model.check_released();
    return 0;
}
