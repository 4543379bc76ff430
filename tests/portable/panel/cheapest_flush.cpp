#include "cheapest_flush.h"

#include <cstdint>
#include <vector>

using namespace morvel;

namespace test_support {
namespace {

using namespace panel::flush;

constexpr int unknown_counter = ddram_positions + cgram_positions;
constexpr int counters = unknown_counter + 1;
constexpr int registers = 3;  // instruction, data, unknown

struct Target {
    Space space;
    int position;
};

}  // namespace

int cheapest_flush(const Problem& problem) {
    // The positions that must be written, numbered for the mask of what is done.
    std::vector<Target> due;
    for (int p = 0; p < problem.ddram.size; ++p) {
        if (problem.ddram.need[static_cast<std::size_t>(p)] == Need::required) {
            due.push_back({Space::ddram, p});
        }
    }
    for (int p = 0; p < problem.cgram.size; ++p) {
        if (problem.cgram.need[static_cast<std::size_t>(p)] == Need::required) {
            due.push_back({Space::cgram, p});
        }
    }
    const int bits = static_cast<int>(due.size());
    std::vector<int> bit_at(counters, -1);
    for (int i = 0; i < bits; ++i) {
        bit_at[static_cast<std::size_t>(due[static_cast<std::size_t>(i)].space == Space::ddram
                                            ? due[static_cast<std::size_t>(i)].position
                                            : ddram_positions + due[static_cast<std::size_t>(i)].position)] = i;
    }
    std::vector<int> address_targets;  // counter values an address instruction may give
    for (const Target& target : due) {
        address_targets.push_back(target.space == Space::ddram ? target.position : ddram_positions + target.position);
    }
    if (problem.final_position >= 0) {
        address_targets.push_back(problem.final_position);
    }

    const int masks = 1 << bits;
    const int states = counters * registers * masks * 2;
    auto encode = [&](int counter, int reg, int mask, int control) {
        return ((counter * registers + reg) * masks + mask) * 2 + control;
    };
    std::vector<int> distance(static_cast<std::size_t>(states), -1);
    std::vector<std::vector<int>> buckets(1);
    const int start_counter = problem.counter < 0 ? unknown_counter
                              : problem.counter_space == Space::ddram ? problem.counter
                                                                      : ddram_positions + problem.counter;
    const int start_register = static_cast<int>(problem.last_register);
    const int start_control = problem.display_control ? 0 : 1;
    buckets[0].push_back(encode(start_counter, start_register, 0, start_control));
    const int instruction = static_cast<int>(Register::instruction);
    const int data = static_cast<int>(Register::data);

    for (std::size_t cost = 0; cost < buckets.size(); ++cost) {
        for (std::size_t k = 0; k < buckets[cost].size(); ++k) {
            const int state = buckets[cost][k];
            if (distance[static_cast<std::size_t>(state)] >= 0) {
                continue;
            }
            distance[static_cast<std::size_t>(state)] = static_cast<int>(cost);
            const int control = state % 2;
            const int mask = (state / 2) % masks;
            const int reg = (state / 2 / masks) % registers;
            const int counter = state / 2 / masks / registers;
            const bool at_final = problem.final_position < 0 || counter == problem.final_position;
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
            const int as_instruction = 1 + (reg != instruction);
            const int as_data = 1 + (reg != data);
            if (counter != unknown_counter) {
                const bool in_ddram = counter < ddram_positions;
                const int position = in_ddram ? counter : counter - ddram_positions;
                const SpaceNeeds& needs = in_ddram ? problem.ddram : problem.cgram;
                if (needs.need[static_cast<std::size_t>(position)] != Need::blocked) {
                    const int bit = bit_at[static_cast<std::size_t>(counter)];
                    const int next_mask = bit >= 0 ? mask | 1 << bit : mask;
                    const int next_position = (position + 1) % needs.size;
                    const int next_counter = in_ddram ? next_position : ddram_positions + next_position;
                    push(encode(next_counter, data, next_mask, control), as_data);
                }
            }
            for (const int target : address_targets) {
                push(encode(target, instruction, mask, control), as_instruction);
            }
            if (control == 0) {
                push(encode(counter, instruction, mask, 1), as_instruction);
            }
        }
        buckets[cost].clear();
    }
    return -1;
}

}  // namespace test_support
