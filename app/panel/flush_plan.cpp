#include "flush_plan.h"

namespace morvel::panel::flush {
namespace {

constexpr int infinite = 1 << 28;
constexpr int line_span = hd44780::line_positions;
constexpr std::uint8_t second_line = hd44780::line_1_address;

// An addressed run's first character also pays for its address and the two RS changes
// around that instruction; the block arithmetic in plan_flush() takes one back where the run
// does not need it.
constexpr int addressed_start = 4;

// The DP state at a position: whether an addressed run is open there, whether the run
// that leaves the counter at the final position has been closed, and whether any
// addressed run was used. The carried-on run is chosen outside the DP (it may overlap the
// run that ends at the final position, which a DP of disjoint runs would miss).
constexpr int state_count = 2 * 2 * 2;
constexpr int key_count = 2 * 2;

struct State {
    int open;
    int ending;
    int addressed;
};

constexpr int encode(const State& s) {
    return (s.open * 2 + s.ending) * 2 + s.addressed;
}

constexpr State decode(int index) {
    return {index / 4, (index / 2) % 2, index % 2};
}

constexpr int key_of(int ending, int addressed) {
    return ending * 2 + addressed;
}

enum Action : std::uint8_t { act_skip, act_continue, act_address };

struct Step {
    std::uint8_t from = 0;
    std::uint8_t action = 0;
    bool ends_final = false;  // the run closed before this position ends at the final position
};

using Steps = std::array<std::array<Step, state_count>, max_positions + 1>;

// One space's problem as the DP sees it.
struct Order {
    const SpaceNeeds* needs;
    int counter;  // the carried-on run may start here, -1 for none
    int final;    // a run ending before here leaves the counter at the final position, -1 for none
};

// The closings of the open run before position p: as it is, or (once) as the run that
// leaves the counter at the final position.
template <class Visit>
void closings(const State& s, int p, const Order& order, Visit visit) {
    visit(s.ending, false);
    if (s.open && !s.ending && p == order.final) {
        visit(1, true);
    }
}

// The addressed runs along the order from `cut`, none crossing back over it. With `steps`,
// the choices are kept so that the runs of a key can be read back.
void run_dp(const Order& order, const SpaceNeeds& needs, int cut, std::array<int, key_count>& best, Steps* steps) {
    const int size = needs.size;
    std::array<int, state_count> now{};
    std::array<int, state_count> next{};
    now.fill(infinite);
    now[encode({0, 0, 0})] = 0;
    for (int j = 0; j < size; ++j) {
        const int p = (cut + j) % size;
        const Need need = needs.need[static_cast<std::size_t>(p)];
        next.fill(infinite);
        auto relax = [&](int from, const State& to, int cost, Action action, bool ends_final) {
            const int index = encode(to);
            if (cost < next[index]) {
                next[index] = cost;
                if (steps) {
                    (*steps)[static_cast<std::size_t>(j + 1)][static_cast<std::size_t>(index)] =
                        {static_cast<std::uint8_t>(from), action, ends_final};
                }
            }
        };
        // Carrying a run on first, so that on a tie the run keeps going.
        if (need != Need::blocked) {
            for (int from = 0; from < state_count; ++from) {
                if (now[from] < infinite && decode(from).open) {
                    relax(from, decode(from), now[from] + 1, act_continue, false);
                }
            }
        }
        for (int from = 0; from < state_count; ++from) {
            if (now[from] >= infinite) {
                continue;
            }
            const State s = decode(from);
            const int cost = now[from];
            closings(s, p, order, [&](int ending, bool ends_final) {
                if (need != Need::required) {
                    relax(from, {0, ending, s.addressed}, cost, act_skip, ends_final);
                }
                if (need != Need::blocked) {
                    relax(from, {1, ending, 1}, cost + addressed_start, act_address, ends_final);
                }
            });
        }
        now = next;
    }
    // The last run closes where the order wraps back to the cut.
    for (int from = 0; from < state_count; ++from) {
        if (now[from] >= infinite) {
            continue;
        }
        const State s = decode(from);
        closings(s, cut, order, [&](int ending, bool ends_final) {
            const int key = key_of(ending, s.addressed);
            if (now[from] < best[key]) {
                best[key] = now[from];
                if (steps) {
                    // Slot 0 is free: it keeps, per key, the state the walk back starts from.
                    (*steps)[0][static_cast<std::size_t>(key)] = {static_cast<std::uint8_t>(from), act_skip, ends_final};
                }
            }
        });
    }
}

// The best addressed runs for each key over every cut: some run starts at the cut in
// every plan that has runs, and a run worth having starts at a cell that must be written.
void solve_runs(const Order& order, const SpaceNeeds& needs, std::array<int, key_count>& cost,
                std::array<int, key_count>& cut_of) {
    cost.fill(infinite);
    bool any_due = false;
    for (int cut = 0; cut < needs.size; ++cut) {
        if (needs.need[static_cast<std::size_t>(cut)] != Need::required) {
            continue;
        }
        any_due = true;
        std::array<int, key_count> best{};
        best.fill(infinite);
        run_dp(order, needs, cut, best, nullptr);
        for (int key = 0; key < key_count; ++key) {
            if (best[key] < cost[key]) {
                cost[key] = best[key];
                cut_of[key] = cut;
            }
        }
    }
    if (!any_due) {
        cost[key_of(0, 0)] = 0;
        cut_of[key_of(0, 0)] = -1;
    }
}

// A space's best plan for each combination of: a carried-on run used, which run (if any)
// ends at the final position (none, the carried-on one, an addressed one), and whether
// any addressed run is used.
constexpr int outcome_keys = 2 * 3 * 2;
enum Ending : int { ending_none, ending_carried, ending_addressed };

constexpr int outcome_key(int carried, int ending, int addressed) {
    return (carried * 3 + ending) * 2 + addressed;
}

struct Outcome {
    std::array<int, outcome_keys> cost{};
    std::array<int, outcome_keys> carried_length{};  // positions the carried-on run writes
    std::array<int, outcome_keys> cut{};
};

Outcome solve(const Order& order) {
    Outcome outcome;
    outcome.cost.fill(infinite);
    const SpaceNeeds& needs = *order.needs;
    const int size = needs.size;
    auto offer = [&](int key, int cost, int carried_length, int cut) {
        if (cost < outcome.cost[key]) {
            outcome.cost[key] = cost;
            outcome.carried_length[key] = carried_length;
            outcome.cut[key] = cut;
        }
    };
    std::array<int, key_count> cost{};
    std::array<int, key_count> cut{};
    solve_runs(order, needs, cost, cut);
    for (int ending = 0; ending < 2; ++ending) {
        for (int addressed = 0; addressed < 2; ++addressed) {
            const int key = key_of(ending, addressed);
            if (cost[key] < infinite) {
                offer(outcome_key(0, ending ? ending_addressed : ending_none, addressed), cost[key], 0, cut[key]);
            }
        }
    }
    if (order.counter < 0) {
        return outcome;
    }
    // The carried-on run from the counter, ending at the end of a stretch of cells due, or
    // where it leaves the counter at the final position; what it writes is then done.
    SpaceNeeds rest = needs;
    for (int length = 1; length <= size; ++length) {
        const int p = (order.counter + length - 1) % size;
        if (needs.need[static_cast<std::size_t>(p)] == Need::blocked) {
            break;
        }
        rest.need[static_cast<std::size_t>(p)] = Need::passable;
        const int after = (p + 1) % size;
        const bool stretch_end = needs.need[static_cast<std::size_t>(p)] == Need::required &&
                                 (length == size || needs.need[static_cast<std::size_t>(after)] != Need::required);
        const bool at_final = after == order.final;
        if (!stretch_end && !at_final) {
            continue;
        }
        solve_runs(order, rest, cost, cut);
        for (int ending = 0; ending < 2; ++ending) {
            for (int addressed = 0; addressed < 2; ++addressed) {
                const int key = key_of(ending, addressed);
                if (cost[key] < infinite) {
                    offer(outcome_key(1, ending ? ending_addressed : ending_none, addressed), cost[key] + length,
                          length, cut[key]);
                }
            }
        }
        if (at_final && cost[key_of(0, 0)] == 0) {
            offer(outcome_key(1, ending_carried, 0), length, length, -1);
        }
    }
    return outcome;
}

struct Traced {
    std::array<Run, max_runs> runs{};
    int count = 0;
    int ending = -1;  // index of the run that ends at the final position
};

// The runs of one key, read back from the DP's choices at its cut.
Traced trace(const Order& order, Space space, const Outcome& outcome, int key) {
    Traced traced;
    const int size = order.needs->size;
    const int carried = outcome.carried_length[key];
    SpaceNeeds rest = *order.needs;
    if (carried > 0) {
        traced.runs[0] = {space, static_cast<std::int16_t>(order.counter), static_cast<std::int16_t>(carried), false};
        traced.count = 1;
        if ((key / 2) % 3 == ending_carried) {
            traced.ending = 0;
        }
        for (int i = 0; i < carried; ++i) {
            rest.need[static_cast<std::size_t>((order.counter + i) % size)] = Need::passable;
        }
    }
    const int cut = outcome.cut[key];
    if (cut < 0) {
        return traced;
    }
    Steps steps{};
    std::array<int, key_count> best{};
    best.fill(infinite);
    run_dp(order, rest, cut, best, &steps);
    const int dp_key = key_of((key / 2) % 3 == ending_addressed, key % 2);
    const Step last = steps[0][static_cast<std::size_t>(dp_key)];
    int state = last.from;
    bool closes_final = last.ends_final;
    // Walk back; runs come out last first.
    std::array<Run, max_runs> reversed{};
    int reversed_count = 0;
    int reversed_ending = -1;
    int run_end = -1;  // one past the run's last position (in steps from the cut), while in a run
    for (int j = size; j > 0; --j) {
        const Step step = steps[static_cast<std::size_t>(j)][static_cast<std::size_t>(state)];
        if (decode(state).open && run_end < 0) {
            run_end = j;
            if (closes_final) {
                reversed_ending = reversed_count;
            }
        }
        if (step.action == act_address) {
            reversed[static_cast<std::size_t>(reversed_count++)] = {
                space, static_cast<std::int16_t>((cut + j - 1) % size), static_cast<std::int16_t>(run_end - (j - 1)),
                true};
            run_end = -1;
        }
        // What closed before position j-1 ended at the final position when this step says so.
        closes_final = step.ends_final;
        state = step.from;
    }
    for (int i = 0; i < reversed_count; ++i) {
        traced.runs[static_cast<std::size_t>(traced.count + i)] =
            reversed[static_cast<std::size_t>(reversed_count - 1 - i)];
    }
    if (reversed_ending >= 0) {
        traced.ending = traced.count + reversed_count - 1 - reversed_ending;
    }
    traced.count += reversed_count;
    return traced;
}

}  // namespace

int ddram_position(std::uint8_t address) {
    return address >= second_line ? line_span + (address - second_line) : address;
}

std::uint8_t ddram_address(int position) {
    return static_cast<std::uint8_t>(position >= line_span ? second_line + (position - line_span) : position);
}

Plan plan_flush(const Problem& problem) {
    const bool counter_known = problem.counter >= 0;
    const Order ddram{&problem.ddram, counter_known && problem.counter_space == Space::ddram ? problem.counter : -1,
                      problem.final_position};
    const Order cgram{&problem.cgram, counter_known && problem.counter_space == Space::cgram ? problem.counter : -1,
                      -1};
    const Outcome dd = solve(ddram);
    const Outcome cg = solve(cgram);
    const bool cursor = problem.final_position >= 0;
    const bool counter_at_final = counter_known && problem.counter_space == Space::ddram &&
                                  problem.counter == problem.final_position;
    const Register last = problem.last_register;

    struct Choice {
        int cost = infinite;
        int dd_key = 0;
        int cg_key = 0;
        bool final = false;
        bool control_first = false;
        bool control_alone = false;
    } best;

    for (int dd_key = 0; dd_key < outcome_keys; ++dd_key) {
        if (dd.cost[dd_key] >= infinite) {
            continue;
        }
        const int dd_carried = dd_key / 6;
        const int ending = (dd_key / 2) % 3;
        const int dd_addressed = dd_key % 2;
        for (int cg_key = 0; cg_key < outcome_keys; ++cg_key) {
            if (cg.cost[cg_key] >= infinite) {
                continue;
            }
            const int cg_carried = cg_key / 6;
            const int cg_addressed = cg_key % 2;
            const int carried = dd_carried | cg_carried;
            const int addressed = dd_addressed | cg_addressed;
            // The carried-on run comes first; it can end the flush only when it is alone.
            if (ending == ending_carried && addressed) {
                continue;
            }
            const bool no_runs = !carried && !addressed;
            const bool final = cursor && ending == ending_none && !(no_runs && counter_at_final);
            const bool alone = problem.display_control && !addressed && !final;
            const int blocks = 2 * addressed + carried + final + alone;  // addressed runs beyond one are in the DP's cost
            int cost = 0;
            bool first = false;
            if (blocks > 0) {
                // The register of the first block: a carried-on run begins in data, anything
                // else with an instruction; display control alone may go either side of it.
                int first_differs = 0;
                if (carried) {
                    if (alone) {
                        first = last == Register::instruction;
                        first_differs = last == Register::unknown;
                    } else {
                        first_differs = last != Register::data;
                    }
                } else {
                    first_differs = last != Register::instruction;
                }
                cost = dd.cost[dd_key] + cg.cost[cg_key] + carried + 2 * final + alone + problem.display_control - 1 +
                       first_differs;
            }
            if (cost < best.cost) {
                best = {cost, dd_key, cg_key, final, first, alone};
            }
        }
    }

    Plan result;
    result.cost = best.cost;
    result.set_final = best.final;
    result.display_control = problem.display_control;
    const Traced dd_runs = trace(ddram, Space::ddram, dd, best.dd_key);
    const Traced cg_runs = trace(cgram, Space::cgram, cg, best.cg_key);
    auto add = [&](const Run& run) { result.runs[static_cast<std::size_t>(result.run_count++)] = run; };
    // The carried-on run first, then CGRAM, then DDRAM with the run that ends at the
    // final position last.
    for (const Traced* traced : {&dd_runs, &cg_runs}) {
        for (int i = 0; i < traced->count; ++i) {
            if (!traced->runs[static_cast<std::size_t>(i)].addressed) {
                add(traced->runs[static_cast<std::size_t>(i)]);
            }
        }
    }
    for (const Traced* traced : {&cg_runs, &dd_runs}) {
        for (int i = 0; i < traced->count; ++i) {
            const Run& run = traced->runs[static_cast<std::size_t>(i)];
            if (run.addressed && i != traced->ending) {
                add(run);
            }
        }
    }
    if (dd_runs.ending >= 0 && dd_runs.runs[static_cast<std::size_t>(dd_runs.ending)].addressed) {
        add(dd_runs.runs[static_cast<std::size_t>(dd_runs.ending)]);
    }
    if (result.display_control) {
        if (best.control_alone) {
            result.display_control_at = best.control_first ? 0 : result.run_count;
        } else {
            result.display_control_at = result.run_count;
            for (int i = 0; i < result.run_count; ++i) {
                if (result.runs[static_cast<std::size_t>(i)].addressed) {
                    result.display_control_at = i;
                    break;
                }
            }
        }
    }
    return result;
}

}  // namespace morvel::panel::flush
