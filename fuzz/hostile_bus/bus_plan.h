// What one fuzz input asks for: a bus of interfaces, then calls of the six exports, each with
// the faults that strike during it. Decoded as the input is read, so every byte counts.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "simulated_bus.h"

namespace fuzz_bus {

enum class Export : std::uint8_t { find, getdevs, seldev, free, out, inp };

enum class FaultKind : std::uint8_t {
    unplug,
    plug_back,
    fail_writes,
    heal_writes,
    fail_reads,
    heal_reads,
    refuse_open,
    allow_open,
    refuse_caps,
    allow_caps,
    set_binding,
    // A call made from inside the binding's message box, whose modal loop can run the
    // caller's window procedure: struck at the first message box at or after its step,
    // with the binding's outcome changed first (hid.dll put right while the box is up).
    reenter,
};

struct Call;

// Strikes just before the call's step number at_step (0 is before its first step); a fault
// whose step never comes strikes after the call, between it and the next one.
struct Fault {
    std::uint16_t at_step = 0;
    FaultKind kind = FaultKind::unplug;
    int interface = 0;
    tessel::platform::Binding binding = tessel::platform::Binding::bound;  // set_binding, reenter
    std::shared_ptr<const Call> call;  // reenter: the call made, itself without faults
};

struct Call {
    Export which = Export::find;
    std::int32_t arguments[4] = {};
    bool null_value_out = false;         // uio_inp only
    std::int32_t caller_value = 0;       // uio_inp: the caller's integer before the call
    std::optional<std::vector<std::uint8_t>> reply;  // what the board holds for a read
    std::vector<Fault> faults;
};

struct Bus {
    std::vector<sim::InterfaceSetup> interfaces;  // endpoints left null: the driver adds its own
    tessel::platform::Binding binding = tessel::platform::Binding::bound;
};

inline constexpr int max_interfaces = 300;

Bus decode_bus(FuzzedDataProvider& data);
// Nothing when the input is used up.
std::optional<Call> decode_call(FuzzedDataProvider& data, int interface_count);

}  // namespace fuzz_bus
