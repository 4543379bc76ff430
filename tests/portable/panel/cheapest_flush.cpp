/*
 * Runs Dijkstra's algorithm with buckets indexed by cost over packed states of the panel. One
 * integer holds the counter, the register last used, a mask of positions already right, and
 * whether display control has been sent and a clear made. cheapest_flush() runs search() without a
 * clear first and, where a clear could still win, once more with it allowed. States come out in
 * rising cost, so the first to meet the goal gives the answer.
 */
#include "cheapest_flush.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

using namespace morvel;

namespace test_support {
namespace {

using namespace panel::flush;

// The search's own costs, in reports.
constexpr int report = 1;
constexpr int register_change = 1;
constexpr int least_wait_ms = 2;  // a clear or a return home, rounded up
constexpr int ms_per_report = 1;

// One value past all DDRAM and CGRAM positions stands for a counter not known, so the counter can
// be packed and used as an index without a negative number.
constexpr int unknown_counter = ddram_positions + cgram_positions;
constexpr int counters = unknown_counter + 1;
constexpr int registers = 3;  // instruction, data, unknown
// Each tracked position doubles the number of states; 16 already give 65,536 masks for each
// combination of the other parts.
constexpr int max_bits = 16;

// A multiplier below 1 counts as 1: 0 costs 2 reports, 3 costs 6.
int slow_instruction_wait(int delay_mult) {
    const int wait_ms = least_wait_ms * (delay_mult < 1 ? 1 : delay_mult);
    return (wait_ms + ms_per_report - 1) / ms_per_report;
}

struct Target {
    Space space;
    int position;
};

int counter_of(Space space, int position) {
    return space == Space::ddram ? position : ddram_positions + position;
}

// The search proper; `with_clear` lets it use a clear.
int search(const Problem& problem, bool with_clear) {
    // The positions whose content matters, numbered for the mask of what holds its wanted
    // value: every one due now, and with a clear every DDRAM one due after it.
    std::vector<Target> tracked;
    std::vector<int> bit_at(counters, -1);
    // A cell due both now and after a clear gets a single bit.
    auto track = [&](Space space, int position) {
        const int counter = counter_of(space, position);
        if (bit_at[static_cast<std::size_t>(counter)] < 0) {
            bit_at[static_cast<std::size_t>(counter)] = static_cast<int>(tracked.size());
            tracked.push_back({space, position});
        }
    };
    for (int p = 0; p < problem.ddram.size; ++p) {
        if (problem.ddram.need[static_cast<std::size_t>(p)] == Need::required ||
            (with_clear && problem.ddram_cleared.need[static_cast<std::size_t>(p)] == Need::required)) {
            track(Space::ddram, p);
        }
    }
    for (int p = 0; p < problem.cgram.size; ++p) {
        if (problem.cgram.need[static_cast<std::size_t>(p)] == Need::required) {
            track(Space::cgram, p);
        }
    }
    const int bits = static_cast<int>(tracked.size());
    if (bits > max_bits) {
        throw std::length_error("too many positions for the exhaustive search");
    }
    const int masks = 1 << bits;
    int start_mask = 0;
    int cleared_mask = 0;  // what holds its wanted value right after a clear (CGRAM bits kept apart)
    int cgram_bits = 0;
    for (int i = 0; i < bits; ++i) {
        const Target& t = tracked[static_cast<std::size_t>(i)];
        const SpaceNeeds& needs = t.space == Space::ddram ? problem.ddram : problem.cgram;
        // A cell tracked only because a clear would wipe it is already right, so its bit starts
        // set.
        if (needs.need[static_cast<std::size_t>(t.position)] != Need::required) {
            start_mask |= 1 << i;
        }
        // A clear carries these bits over, while each DDRAM bit is then taken from cleared_mask,
        // whatever was written before.
        if (t.space == Space::cgram) {
            cgram_bits |= 1 << i;
        } else if (problem.ddram_cleared.need[static_cast<std::size_t>(t.position)] != Need::required) {
            cleared_mask |= 1 << i;
        }
    }
    std::vector<int> address_targets;  // counter values an address instruction may give
    for (const Target& target : tracked) {
        address_targets.push_back(counter_of(target.space, target.position));
    }
    if (problem.final_position >= 0) {
        address_targets.push_back(problem.final_position);
    }

    const int cleared_states = with_clear ? 2 : 1;
    // Mixed-radix packing with cleared as the lowest digit; the loop below unpacks in the same
    // order, so the two must change together. Without a clear that digit has one value and takes
    // no room.
    auto encode = [&](int counter, int reg, int mask, int control, int cleared) {
        return (((counter * registers + reg) * masks + mask) * 2 + control) * cleared_states + cleared;
    };
    const std::size_t states = static_cast<std::size_t>(counters) * registers * static_cast<std::size_t>(masks) * 2 *
                               static_cast<std::size_t>(cleared_states);
    std::vector<bool> settled(states, false);
    std::vector<std::vector<int>> buckets(1);
    const int start_counter = problem.counter < 0 ? unknown_counter : counter_of(problem.counter_space, problem.counter);
    const int start_register = static_cast<int>(problem.last_register);
    const int start_control = problem.display_control ? 0 : 1;
    buckets[0].push_back(encode(start_counter, start_register, start_mask, start_control, 0));
    const int instruction = static_cast<int>(Register::instruction);
    const int data = static_cast<int>(Register::data);
    const int slow = slow_instruction_wait(problem.delay_mult);

    // Each step costs at least one report, so nothing is pushed into the bucket being read. The
    // buckets are indexed afresh each time because push may resize the outer vector and invalidate
    // references into it.
    for (std::size_t cost = 0; cost < buckets.size(); ++cost) {
        for (std::size_t k = 0; k < buckets[cost].size(); ++k) {
            int state = buckets[cost][k];
            // Several paths may push one state; the first copy taken out is the cheapest.
            if (settled[static_cast<std::size_t>(state)]) {
                continue;
            }
            settled[static_cast<std::size_t>(state)] = true;
            const int cleared = state % cleared_states;
            state /= cleared_states;
            const int control = state % 2;
            const int mask = (state / 2) % masks;
            const int reg = (state / 2 / masks) % registers;
            const int counter = state / 2 / masks / registers;
            const bool at_final = problem.final_position < 0 || counter == problem.final_position;
            // Tested when a state is taken out and not when it is pushed, since a cheaper path
            // could still turn up in between. An unknown or CGRAM counter does not equal a final
            // position, which is a DDRAM one.
            if (mask == masks - 1 && control == 1 && at_final) {
                return static_cast<int>(cost);
            }
            auto push = [&](int next, int step) {
                const std::size_t at = cost + static_cast<std::size_t>(step);
                if (buckets.size() <= at) {
                    buckets.resize(at + 1);
                }
                buckets[at].push_back(next);
            };
            const int as_instruction = report + (reg != instruction ? register_change : 0);
            const int as_data = report + (reg != data ? register_change : 0);
            if (counter != unknown_counter) {
                const bool in_ddram = counter < ddram_positions;
                const int position = in_ddram ? counter : counter - ddram_positions;
                const SpaceNeeds& needs = in_ddram ? (cleared ? problem.ddram_cleared : problem.ddram) : problem.cgram;
                // A passable position may be written just to move the counter on; if it has no bit
                // the mask stays as it is.
                if (needs.need[static_cast<std::size_t>(position)] != Need::blocked) {
                    const int bit = bit_at[static_cast<std::size_t>(counter)];
                    const int next_mask = bit >= 0 ? mask | 1 << bit : mask;
                    // The counter wraps within its own space, so CGRAM does not run on into DDRAM.
                    const int next_position = (position + 1) % needs.size;
                    const int next_counter = in_ddram ? next_position : ddram_positions + next_position;
                    push(encode(next_counter, data, next_mask, control, cleared), as_data);
                }
            }
            for (const int target : address_targets) {
                push(encode(target, instruction, mask, control, cleared), as_instruction);
            }
            if (control == 0) {
                push(encode(counter, instruction, mask, 1, cleared), as_instruction);
            }
            // Return home: the counter to 0x00, nothing else.
            push(encode(0, instruction, mask, control, cleared), as_instruction + slow);
            if (with_clear) {
                push(encode(0, instruction, (mask & cgram_bits) | cleared_mask, control, 1), as_instruction + slow);
            }
        }
        buckets[cost].clear();
    }
    return -1;
}

}  // namespace

int cheapest_flush(const Problem& problem) {
    const int without = search(problem, false);
    if (!problem.clear_allowed) {
        return without;
    }
    int left_after_clear = 0;
    for (int p = 0; p < problem.ddram_cleared.size; ++p) {
        left_after_clear += problem.ddram_cleared.need[static_cast<std::size_t>(p)] == Need::required;
    }
    // A lower bound that leaves out register changes. For three cells costing 12 without a clear
    // and a multiplier of 6 it is 1 + 12 = 13, so the second search is skipped.
    const int least_with_clear = report + slow_instruction_wait(problem.delay_mult) + left_after_clear * report;
    if (without >= 0 && least_with_clear >= without) {
        return without;
    }
    // This search can also take the paths without a clear, so its result is the least of both
    // kinds and needs no comparison with the first.
    return search(problem, true);
}

}  // namespace test_support
