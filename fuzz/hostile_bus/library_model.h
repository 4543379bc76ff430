// What the library may do, kept beside it while a fuzz input runs: the rows it should hold,
// the selection, the binding. After every call it reads the bus's steps of that call and
// aborts on the first step, result or state the library is not allowed.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "bus_plan.h"
#include "simulated_bus.h"

namespace fuzz_bus {

// A call as it was made and what came of it. value_after: the caller's integer after
// uio_inp; guards_intact: the words around that integer are as they were.
struct Made {
    const Call* call;
    std::int32_t result;
    std::int32_t value_after;
    bool guards_intact;
};

class LibraryModel {
public:
    explicit LibraryModel(const sim::SimulatedBus& bus) : bus_(bus) {}

    // reentered: the call made from inside this call's message box, if one was.
    void check_call(const Made& made, std::deque<Made> reentered = {});
    // At the end of an input, after a last uio_free: nothing open, nothing bound.
    void check_released() const;

private:
    struct Row {
        int interface_id;
        std::uint16_t input_length;
        std::uint16_t output_length;
    };
    class StepReader;

    void check_made(StepReader& steps, const Made& made);
    void check_find(StepReader& steps, std::int32_t result);
    std::int32_t expect_discovery(StepReader& steps);
    void expect_walk(StepReader& steps);
    void check_free(StepReader& steps, std::int32_t result);
    void check_out(StepReader& steps, const Call& call, std::int32_t result);
    void check_inp(StepReader& steps, const Call& call, std::int32_t result, std::int32_t value_after);
    // The selected row when a transfer may use it, after the discovery a transfer on an
    // empty table starts; null when the transfer must touch nothing.
    const Row* transfer_row(StepReader& steps);
    void expect_closes_of_rows(StepReader& steps);
    void check_state() const;
    [[noreturn]] void violated(const std::string& what) const;

    const sim::SimulatedBus& bus_;
    std::vector<Row> rows_;
    std::int32_t selected_ = 0;
    bool bound_ = false;
    int call_number_ = 0;
    const Call* call_ = nullptr;
    std::deque<Made> reentered_;
};

}  // namespace fuzz_bus
