#include "bus_plan.h"

#include <array>
#include <climits>

namespace fuzz_bus {
namespace {

using tessel::platform::Binding;

struct IdPair {
    std::uint16_t vendor_id;
    std::uint16_t product_id;
};

// The supported pairs, their ids crossed, the end row's zeros and a foreign device, so that
// admissions by one id alone show up; any other pair comes from the input itself.
constexpr std::array<IdPair, 8> known_pairs{{
    {0x0BFE, 0x1003},
    {0x12ED, 0x1003},
    {0x1352, 0x0100},
    {0x0BFE, 0x0100},
    {0x1352, 0x1003},
    {0x12ED, 0x0100},
    {0x0000, 0x0000},
    {0x845E, 0x0001},
}};

// Report lengths around the edges that matter: none, too short for a reply, the board's
// own, the buffer's size and past it, the largest a record holds.
constexpr std::array<std::uint16_t, 12> known_lengths{0, 1, 2, 3, 8, 9, 64, 127, 128, 129, 256, 65535};

constexpr std::array<std::int32_t, 8> extreme_arguments{INT_MIN, INT_MIN + 1, -65, -64, -1, 64, 65, INT_MAX};

std::uint16_t consume_length(FuzzedDataProvider& data) {
    if (data.ConsumeBool()) {
        return data.PickValueInArray(known_lengths);
    }
    return data.ConsumeIntegral<std::uint16_t>();
}

Binding consume_binding(FuzzedDataProvider& data) {
    return data.PickValueInArray({Binding::bound, Binding::library_missing, Binding::attributes_entry_missing,
                                  Binding::class_entry_missing, Binding::other_entry_missing,
                                  Binding::stack_unavailable});
}

sim::InterfaceSetup consume_interface(FuzzedDataProvider& data) {
    sim::InterfaceSetup setup;
    const auto traits = data.ConsumeIntegral<std::uint8_t>();
    if (traits & 0x80) {
        setup.vendor_id = data.ConsumeIntegral<std::uint16_t>();
        setup.product_id = data.ConsumeIntegral<std::uint16_t>();
    } else {
        const IdPair pair = known_pairs[traits & 7];
        setup.vendor_id = pair.vendor_id;
        setup.product_id = pair.product_id;
    }
    setup.opens = (traits & 0x08) == 0;
    setup.ids_readable = (traits & 0x10) == 0;
    setup.caps_readable = (traits & 0x20) == 0;
    if (traits & 0x40) {
        setup.input_length = consume_length(data);
        setup.output_length = consume_length(data);
    }
    return setup;
}

// Rows, row-like values just outside the table, the extremes, or any 32-bit value.
std::int32_t consume_argument(FuzzedDataProvider& data) {
    switch (data.ConsumeIntegralInRange(0, 3)) {
    case 0:
        return data.ConsumeIntegralInRange(-2, 70);
    case 1:
        return data.PickValueInArray(extreme_arguments);
    default:
        return data.ConsumeIntegral<std::int32_t>();
    }
}

// Any length up to the largest a report record holds; the bytes past the input's own
// repeat its last byte, so long replies cost a few input bytes.
std::vector<std::uint8_t> consume_reply(FuzzedDataProvider& data) {
    const std::size_t length = consume_length(data);
    std::vector<std::uint8_t> reply = data.ConsumeBytes<std::uint8_t>(std::min<std::size_t>(length, 8));
    reply.resize(length, reply.empty() ? 0 : reply.back());
    return reply;
}

Call consume_call(FuzzedDataProvider& data, bool with_faults, int interface_count);

Fault consume_fault(FuzzedDataProvider& data, int interface_count) {
    Fault fault;
    fault.at_step = data.ConsumeIntegralInRange<std::uint16_t>(0, 1500);
    fault.kind = static_cast<FaultKind>(
        data.ConsumeIntegralInRange<std::uint8_t>(0, static_cast<std::uint8_t>(FaultKind::reenter)));
    fault.interface = interface_count == 0 ? 0 : data.ConsumeIntegralInRange(0, interface_count - 1);
    if (fault.kind == FaultKind::set_binding || fault.kind == FaultKind::reenter) {
        fault.binding = consume_binding(data);
    }
    if (fault.kind == FaultKind::reenter) {
        fault.call = std::make_shared<const Call>(consume_call(data, false, interface_count));
    }
    return fault;
}

Call consume_call(FuzzedDataProvider& data, bool with_faults, int interface_count) {
    Call call;
    const auto head = data.ConsumeIntegral<std::uint8_t>();
    call.which = static_cast<Export>((head & 7) % 6);
    for (std::int32_t& argument : call.arguments) {
        argument = consume_argument(data);
    }
    if (call.which == Export::inp) {
        call.null_value_out = (head & 0x08) != 0;
        call.caller_value = data.ConsumeIntegral<std::int32_t>();
        if ((head & 0x10) == 0) {
            call.reply = consume_reply(data);
        }
    }
    const int faults = with_faults ? head >> 6 : 0;
    for (int count = 0; count < faults; ++count) {
        call.faults.push_back(consume_fault(data, interface_count));
    }
    return call;
}

}  // namespace

Bus decode_bus(FuzzedDataProvider& data) {
    Bus bus;
    bus.binding = data.ConsumeBool() ? Binding::bound : consume_binding(data);
    // Groups of like interfaces, so a bus of hundreds costs a few bytes.
    const int groups = data.ConsumeIntegralInRange(0, 8);
    for (int group = 0; group < groups; ++group) {
        const sim::InterfaceSetup setup = consume_interface(data);
        const int repeat = data.ConsumeBool() ? 1 : data.ConsumeIntegralInRange(1, 100);
        for (int copy = 0; copy < repeat && bus.interfaces.size() < max_interfaces; ++copy) {
            bus.interfaces.push_back(setup);
        }
    }
    return bus;
}

std::optional<Call> decode_call(FuzzedDataProvider& data, int interface_count) {
    if (data.remaining_bytes() == 0) {
        return std::nullopt;
    }
    return consume_call(data, true, interface_count);
}

}  // namespace fuzz_bus
