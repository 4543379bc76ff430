// A worked example. A 16x2 clock goes from "12:34:59" to "12:35:00": cells 4, 6 and 7 of
// line 0 change (DDRAM positions 4, 6, 7); the last flush left the counter at position 8
// and RS at data; no cursor.
//
// 1. Each order is swept once per way of crossing its end (below). The DDRAM sweep starts
//    at the counter (8): a run carried on from there would have to go round all the way
//    to reach 4, so the best plans are addressed runs. One run at 4 writing 4, 5, 6, 7
//    (position 5 resent, as ':' is known) costs first_address (2) + 4 characters = 6; two
//    runs (4, then 6-7) cost 2 + 1 + later_address (3) + 2 = 8. The sweep keeps the
//    cheapest plan for each outcome key: {carried: no, ending: none, addressed: yes} = 6.
//    CGRAM has nothing due: {no, none, no} = 0.
// 2. The keys of the two orders are combined and walked as blocks of the register they
//    need: here one block of addressed runs, entered with an instruction. RS was data, so
//    the walk adds one register change: 6 + 1 = 7 reports (port 1, 0x84, port 1, '5', ':',
//    '0', '0').
// 3. A clear is weighed the same way over what DDRAM needs once blank (every cell of the
//    frame but the blanks): clear_reports(1) = 3, then all 8 characters of "12:35:00" from
//    0x00 carried on from the clear's counter, far more than 7, so no clear.
// When a frame goes mostly blank, a screen switch with one word left, the clear wins: for
// 16x2 full of text going to "OK" at 0x00, two runs rewrite all 32 cells (38 reports), the
// clear costs 3 + its register change + one change back to data + 2 characters (7).
#include "flush_plan.h"

#include <bit>

namespace morvel::panel::flush {
namespace {

constexpr int infinite = 1 << 28;
constexpr int line_span = hd44780::line_positions;
constexpr std::uint8_t second_line = hd44780::line_1_address;

// An addressed run's start: its address instruction and the change to data for its
// characters. Every run but the first of a flush also needs the change from the data
// before it back to the instruction; the first one's change depends on where RS stood,
// which the walk over the blocks counts.
constexpr int first_address = report_costs.instruction + report_costs.register_change;
constexpr int later_address = first_address + report_costs.register_change;

// The run carried on from the counter: still writing, ended after writing at least one
// position, or not used.
enum class Carried : std::uint8_t { writing, ended, unused };
// Which run leaves the counter at the final position.
enum class Ending : std::uint8_t { none, carried, addressed };
constexpr int carried_kinds = 3;
constexpr int ending_kinds = 3;

// The sweep's state between two positions.
struct State {
    Carried carried = Carried::unused;
    bool open = false;       // an addressed run is writing
    Ending ending = Ending::none;
    bool addressed = false;  // an addressed run began in this sweep
};

constexpr int state_count = carried_kinds * 2 * ending_kinds * 2;

constexpr int index_of(const State& s) {
    return ((static_cast<int>(s.carried) * 2 + s.open) * ending_kinds + static_cast<int>(s.ending)) * 2 + s.addressed;
}

constexpr State state_at(int index) {
    return {static_cast<Carried>(index / (2 * ending_kinds * 2)), (index / (ending_kinds * 2)) % 2 == 1,
            static_cast<Ending>((index / 2) % ending_kinds), index % 2 == 1};
}

// What one order's plan leaves for the combination: whether a carried-on run wrote,
// which run ends at the final position, and whether any addressed run was used.
struct Key {
    bool carried = false;
    Ending ending = Ending::none;
    bool addressed = false;
};

constexpr int key_count = 2 * ending_kinds * 2;

constexpr int index_of(const Key& k) {
    return (k.carried * ending_kinds + static_cast<int>(k.ending)) * 2 + k.addressed;
}

constexpr Key key_at(int index) {
    return {index / (ending_kinds * 2) == 1, static_cast<Ending>((index / 2) % ending_kinds), index % 2 == 1};
}

// One order as the sweep sees it.
struct Order {
    const SpaceNeeds* needs = nullptr;
    Space space = Space::ddram;
    int start = 0;              // the sweep begins here: the counter when it is in this order
    bool counter_here = false;  // a run may be carried on from `start`
    int final = -1;             // a run ending before here leaves the counter at the final position
    bool crossable = true;      // a run of a cheapest plan may cross from start - 1 to start
};

// A place no run of a cheapest plan crosses, for an order with no run carried on: after a
// blocked position; or in the middle of four positions that need nothing, away from the
// final position. (A run over such a middle would be cheaper trimmed where it begins or
// ends there, or split, which saves four characters for a later address's three.)
bool uncrossed_place(const SpaceNeeds& needs, int final, int& place) {
    const int size = needs.size;
    auto need_at = [&](int p) { return needs.need[static_cast<std::size_t>((p % size + size) % size)]; };
    for (int p = 0; p < size; ++p) {
        if (need_at(p - 1) == Need::blocked) {
            place = p;
            return true;
        }
    }
    for (int p = 0; p < size; ++p) {
        bool quiet = true;
        for (int q = p - 2; q <= p + 1; ++q) {
            quiet = quiet && need_at(q) != Need::required;
        }
        for (int q = p - 1; q <= p + 2 && final >= 0; ++q) {
            quiet = quiet && (q % size + size) % size != final;
        }
        if (quiet) {
            place = p;
            return true;
        }
    }
    return false;
}

// How the state at a position was reached from the one before it.
struct Move {
    std::uint8_t from;
    bool carried_writes;
    bool addressed_writes;
    bool opens;  // an addressed run begins at this position
};
using Moves = std::array<std::array<Move, state_count>, max_positions>;

// One way from a state before a position to one after it, and the reports it adds.
struct Transition {
    std::uint8_t to;
    std::uint16_t cost;  // reports times tie_scale, plus one for a run begun
    Move move;
};

// On a tie in reports the sweep keeps the plan with fewer runs: a run that keeps going.
constexpr int tie_scale = 128;

// What a position is to the sweep: what it needs, whether the final position is there,
// and whether it is the sweep's first (where a carried-on run cannot end having written).
struct PositionKind {
    Need need;
    bool at_final;
    bool first;
};

// Every transition from state `from` at a position of this kind.
template <class Visit>
constexpr void transitions_from(int from, const PositionKind& kind, Visit visit) {
    const State s = state_at(from);
    for (int carried_writes = 0; carried_writes < 2; ++carried_writes) {
        if (carried_writes && s.carried != Carried::writing) {
            continue;
        }
        State c = s;
        bool carried_ends_here = false;
        if (!carried_writes && s.carried == Carried::writing) {
            c.carried = kind.first ? Carried::unused : Carried::ended;
            carried_ends_here = !kind.first;
        }
        // The carried-on run ending here may be the one that ends at the final position.
        for (int mark = 0; mark < 2; ++mark) {
            State m = c;
            if (mark) {
                if (!(carried_ends_here && kind.at_final && s.ending == Ending::none)) {
                    continue;
                }
                m.ending = Ending::carried;
            }
            auto offer = [&](const State& to, bool addressed_writes, bool opens, int reports) {
                const bool writes = carried_writes || addressed_writes;
                if ((kind.need == Need::required && !writes) || (kind.need == Need::blocked && writes)) {
                    return;
                }
                visit(Transition{static_cast<std::uint8_t>(index_of(to)),
                                 static_cast<std::uint16_t>(reports * tie_scale + opens),
                                 Move{static_cast<std::uint8_t>(from), carried_writes == 1, addressed_writes, opens}});
            };
            const int written = carried_writes * report_costs.character;
            // The addressed layer: carry on; or close (perhaps as the run that ends at the
            // final position), and perhaps open a new run here.
            if (m.open) {
                offer(m, true, false, written + report_costs.character);
            }
            const int open_cost = (m.addressed ? later_address : first_address) + report_costs.character;
            for (int close_final = 0; close_final < 2; ++close_final) {
                State closed = m;
                if (close_final) {
                    if (!(m.open && kind.at_final && m.ending == Ending::none)) {
                        continue;
                    }
                    closed.ending = Ending::addressed;
                }
                closed.open = false;
                offer(closed, false, false, written);
                State opened = closed;
                opened.open = true;
                opened.addressed = true;
                offer(opened, true, true, written + open_cost);
            }
        }
    }
}

constexpr int transition_count(const PositionKind& kind) {
    int count = 0;
    for (int from = 0; from < state_count; ++from) {
        transitions_from(from, kind, [&](const Transition&) { ++count; });
    }
    return count;
}

constexpr int most_transitions() {
    int most = 0;
    for (int need = 0; need < 3; ++need) {
        for (int at_final = 0; at_final < 2; ++at_final) {
            for (int first = 0; first < 2; ++first) {
                const int count = transition_count({static_cast<Need>(need), at_final == 1, first == 1});
                most = count > most ? count : most;
            }
        }
    }
    return most;
}

constexpr int max_transitions = most_transitions();
static_assert(max_transitions < 256, "a state's transitions are found by 8-bit offsets");

// The transitions at a position of one kind, grouped by the state they leave, so that a
// sweep looks only at the states it has reached.
struct TransitionList {
    std::array<Transition, max_transitions> list;
    std::array<std::uint8_t, state_count + 1> begin;  // of each state's transitions in list

    void fill(const PositionKind& kind) {
        int count = 0;
        for (int from = 0; from < state_count; ++from) {
            begin[static_cast<std::size_t>(from)] = static_cast<std::uint8_t>(count);
            transitions_from(from, kind, [&](const Transition& t) { list[static_cast<std::size_t>(count++)] = t; });
        }
        begin[state_count] = static_cast<std::uint8_t>(count);
    }
};

// The transitions of every kind of position: [need][at_final][first], each listed when a
// sweep first meets a position of its kind.
class TransitionTable {
public:
    const TransitionList& at(const PositionKind& kind) {
        const std::size_t need = static_cast<std::size_t>(kind.need);
        const std::size_t at_final = kind.at_final ? 1 : 0;
        const std::size_t first = kind.first ? 1 : 0;
        if (!listed_[need][at_final][first]) {
            kinds_[need][at_final][first].fill(kind);
            listed_[need][at_final][first] = true;
        }
        return kinds_[need][at_final][first];
    }

private:
    std::array<std::array<std::array<TransitionList, 2>, 2>, 3> kinds_;
    std::array<std::array<std::array<bool, 2>, 2>, 3> listed_{};
};

// The states a sweep has reached, one bit each.
using StateSet = std::uint64_t;
static_assert(state_count <= 64, "a state set holds every state");

// The cheapest plan of each key for one way of crossing the order's end: with `wrapping`,
// an addressed run is writing at the sweep's start, the one that began last and carries on
// over the end; without, none crosses it. Runs carried on and addressed may overlap (the
// carried one cannot choose where it starts).
struct SweepResult {
    std::array<int, key_count> cost{};
    std::array<std::uint8_t, key_count> last_state{};
};

SweepResult sweep(const Order& order, TransitionTable& table, bool wrapping, Moves* moves) {
    const SpaceNeeds& needs = *order.needs;
    const int size = needs.size;
    std::array<int, state_count> now{};
    std::array<int, state_count> next{};
    now.fill(infinite);
    State first;
    first.carried = order.counter_here ? Carried::writing : Carried::unused;
    first.open = wrapping;
    now[index_of(first)] = 0;
    StateSet reached = StateSet{1} << index_of(first);
    // A carried-on run never writes on through four positions in a row that need nothing:
    // ended before them (and, past them, an addressed run for the rest) it would cost less,
    // as four characters cost more than an address and its register changes, and a
    // final address after them costs two.
    constexpr int quiet_limit = 4;
    int quiet = 0;
    for (int j = 0; j < size; ++j) {
        const int p = (order.start + j) % size;
        const Need need = needs.need[static_cast<std::size_t>(p)];
        quiet = need == Need::required ? 0 : quiet + 1;
        const bool carried_may_write = quiet < quiet_limit;
        const TransitionList& kind = table.at({need, p == order.final, j == 0});
        next.fill(infinite);
        StateSet reached_next = 0;
        for (StateSet rest = reached; rest != 0; rest &= rest - 1) {
            const int from = std::countr_zero(rest);
            for (int i = kind.begin[static_cast<std::size_t>(from)]; i < kind.begin[static_cast<std::size_t>(from) + 1];
                 ++i) {
                const Transition& t = kind.list[static_cast<std::size_t>(i)];
                if (t.move.carried_writes && !carried_may_write) {
                    continue;
                }
                const int cost = now[from] + t.cost;
                if (cost < next[t.to]) {
                    next[t.to] = cost;
                    reached_next |= StateSet{1} << t.to;
                    if (moves) {
                        (*moves)[static_cast<std::size_t>(j)][t.to] = t.move;
                    }
                }
            }
        }
        now = next;
        reached = reached_next;
    }
    // Round the end, back at the start: the carried-on run and an open run end there, or
    // the open run is the one that crossed into the start.
    SweepResult result;
    result.cost.fill(infinite);
    const bool start_is_final = order.start == order.final;
    for (int from = 0; from < state_count; ++from) {
        if (now[from] >= infinite) {
            continue;
        }
        const State s = state_at(from);
        auto offer = [&](const Key& key) {
            const int index = index_of(key);
            if (now[from] / tie_scale < result.cost[index]) {
                result.cost[index] = now[from] / tie_scale;
                result.last_state[index] = static_cast<std::uint8_t>(from);
            }
        };
        if (wrapping && (!s.open || !s.addressed)) {
            continue;  // the crossing run must have begun somewhere in the sweep
        }
        const bool carried_full = s.carried == Carried::writing;  // it wrote every position
        const bool carried = carried_full || s.carried == Carried::ended;
        offer({carried, s.ending, s.addressed});
        if (s.ending == Ending::none && start_is_final) {
            if (carried_full) {
                offer({true, Ending::carried, s.addressed});
            }
            if (s.open && !wrapping) {
                offer({carried, Ending::addressed, s.addressed});
            }
        }
    }
    return result;
}

// One order's best plan for every key, and which crossing gave it.
struct Outcome {
    std::array<int, key_count> cost{};
    std::array<bool, key_count> wrapping{};
    bool nothing = false;  // the order needs no runs at all
};

Outcome solve(const Order& order, TransitionTable& table) {
    Outcome outcome;
    // Nothing to write and no run to carry on to the final position: no runs. (An
    // addressed run made only to end at the final position costs more than setting it.)
    bool any_required = false;
    for (int p = 0; p < order.needs->size; ++p) {
        any_required = any_required || order.needs->need[static_cast<std::size_t>(p)] == Need::required;
    }
    if (!any_required && (order.final < 0 || !order.counter_here)) {
        outcome.cost.fill(infinite);
        outcome.cost[index_of(Key{})] = 0;
        outcome.nothing = true;
        return outcome;
    }
    const SweepResult plain = sweep(order, table, false, nullptr);
    outcome.cost = plain.cost;
    const int size = order.needs->size;
    const int before_start = (order.start + size - 1) % size;
    // A run can cross the sweep's end only where neither side is blocked.
    if (order.crossable && order.needs->need[static_cast<std::size_t>(before_start)] != Need::blocked &&
        order.needs->need[static_cast<std::size_t>(order.start)] != Need::blocked) {
        const SweepResult crossing = sweep(order, table, true, nullptr);
        for (int key = 0; key < key_count; ++key) {
            if (crossing.cost[key] < outcome.cost[key]) {
                outcome.cost[key] = crossing.cost[key];
                outcome.wrapping[key] = true;
            }
        }
    }
    return outcome;
}

struct Traced {
    std::array<Run, max_runs> runs{};
    int count = 0;
    int ending = -1;  // index of the run that ends at the final position
};

// The runs of one key, read back from the sweep's moves: the carried-on run first, then
// the addressed runs in address order.
Traced trace(const Order& order, TransitionTable& table, const Outcome& outcome, int key) {
    Traced traced;
    if (outcome.nothing) {
        return traced;
    }
    const int size = order.needs->size;
    Moves moves{};
    const SweepResult result = sweep(order, table, outcome.wrapping[key], &moves);
    std::array<bool, max_positions> carried_writes{};
    std::array<bool, max_positions> addressed_writes{};
    std::array<bool, max_positions> opens{};
    int state = result.last_state[key];
    for (int j = size - 1; j >= 0; --j) {
        const Move& move = moves[static_cast<std::size_t>(j)][static_cast<std::size_t>(state)];
        carried_writes[static_cast<std::size_t>(j)] = move.carried_writes;
        addressed_writes[static_cast<std::size_t>(j)] = move.addressed_writes;
        opens[static_cast<std::size_t>(j)] = move.opens;
        state = move.from;
    }
    auto add = [&](int j, int length, bool addressed) {
        const int start = (order.start + j) % size;
        traced.runs[static_cast<std::size_t>(traced.count)] = {order.space, static_cast<std::int16_t>(start),
                                                                static_cast<std::int16_t>(length), addressed};
        if ((start + length) % size == order.final && traced.ending < 0 &&
            key_at(key).ending == (addressed ? Ending::addressed : Ending::carried)) {
            traced.ending = traced.count;
        }
        ++traced.count;
    };
    int carried_length = 0;
    while (carried_length < size && carried_writes[static_cast<std::size_t>(carried_length)]) {
        ++carried_length;
    }
    if (carried_length > 0) {
        add(0, carried_length, false);
    }
    // In address order, whatever the sweep's start.
    for (int p = 0; p < size; ++p) {
        const int j = (p - order.start + size) % size;
        if (!opens[static_cast<std::size_t>(j)]) {
            continue;
        }
        int length = 1;
        while (length < size) {
            const auto at = static_cast<std::size_t>((j + length) % size);
            if (!addressed_writes[at] || opens[at]) {
                break;
            }
            ++length;
        }
        add(j, length, true);
    }
    return traced;
}

// A stretch of the flush that needs one register throughout (a run carried on is all
// data, an instruction is all instruction) or begins with one and ends with the other
// (addressed runs: address first, characters last). Its own reports are those not already
// in an order's cost.
struct Block {
    Register enters;
    Register leaves;
    int reports;
    int runs_before;  // the plan's runs sent before this block; all_runs after the addressed ones
};

constexpr int all_runs = max_runs;

// The reports of a sequence of blocks from where RS stands: each block's own, and a
// register change wherever a block needs the other RS (always after an unknown one).
int walk(Register last, const Block* blocks, int count) {
    int reports = 0;
    for (int i = 0; i < count; ++i) {
        if (blocks[i].enters != last || last == Register::unknown) {
            reports += report_costs.register_change;
        }
        reports += blocks[i].reports;
        last = blocks[i].leaves;
    }
    return reports;
}

constexpr int max_blocks = 6;

struct Combination {
    int cost = infinite;
    bool clear = false;
    int dd_key = 0;
    int cg_key = 0;
    bool set_final = false;
    int control_at_block = -1;  // the display control goes before this block, -1 for none
    std::array<Block, max_blocks> blocks{};
    int block_count = 0;
};

// Weighs one pair of keys, with or without a clear, and keeps it when it is the cheapest yet.
void weigh(const Problem& problem, bool clear, int dd_key, int dd_cost, int cg_key, int cg_cost,
           Combination& best) {
    const Key dd = key_at(dd_key);
    const Key cg = key_at(cg_key);
    const bool addressed = dd.addressed || cg.addressed;
    if (dd.ending == Ending::carried && addressed) {
        return;  // the carried-on run goes first: it ends the flush only alone
    }
    const bool cursor = problem.final_position >= 0;
    // Where the counter stands when nothing after it moves it.
    const bool counter_at_final =
        clear ? problem.final_position == 0
              : problem.counter >= 0 && problem.counter_space == Space::ddram && problem.counter == problem.final_position;
    const bool moved = dd.carried || addressed || (cg.carried && !clear);
    const bool set_final = cursor && dd.ending == Ending::none && (moved || !counter_at_final);

    Combination c;
    c.clear = clear;
    c.dd_key = dd_key;
    c.cg_key = cg_key;
    c.set_final = set_final;
    int runs = 0;
    auto add = [&](Register enters, Register leaves, int reports, int block_runs) {
        c.blocks[static_cast<std::size_t>(c.block_count++)] = {enters, leaves, reports, runs};
        runs = block_runs == all_runs ? all_runs : runs + block_runs;
    };
    // A CGRAM run carried on from the counter goes before the clear, which moves the counter.
    if (clear && cg.carried) {
        add(Register::data, Register::data, 0, 1);
    }
    if (clear) {
        add(Register::instruction, Register::instruction, clear_reports(problem.delay_mult), 0);
    }
    if (dd.carried || (cg.carried && !clear)) {
        add(Register::data, Register::data, 0, 1);
    }
    if (addressed) {
        add(Register::instruction, Register::data, 0, all_runs);
    }
    if (set_final) {
        add(Register::instruction, Register::instruction, report_costs.instruction, 0);
    }
    // Each order counts its first addressed run as the flush's first; when both have
    // some, the later order's first also comes after data.
    const int orders = dd_cost + cg_cost + (dd.addressed && cg.addressed ? report_costs.register_change : 0);
    if (!problem.display_control) {
        c.cost = orders + walk(problem.last_register, c.blocks.data(), c.block_count);
    } else {
        // The display control goes wherever it costs least: beside another instruction
        // it needs no register change of its own. Before the clear and after it are alike.
        for (int at = 0; at <= c.block_count; ++at) {
            std::array<Block, max_blocks + 1> with{};
            int count = 0;
            for (int i = 0; i < c.block_count; ++i) {
                if (i == at) {
                    with[static_cast<std::size_t>(count++)] = {Register::instruction, Register::instruction,
                                                               report_costs.instruction,
                                                               c.blocks[static_cast<std::size_t>(i)].runs_before};
                }
                with[static_cast<std::size_t>(count++)] = c.blocks[static_cast<std::size_t>(i)];
            }
            if (at == c.block_count) {
                with[static_cast<std::size_t>(count++)] = {Register::instruction, Register::instruction,
                                                           report_costs.instruction, all_runs};
            }
            const int cost = orders + walk(problem.last_register, with.data(), count);
            if (cost < c.cost) {
                c.cost = cost;
                c.control_at_block = at;
            }
        }
    }
    if (c.cost < best.cost) {
        best = c;
    }
}

}  // namespace

int ddram_position(std::uint8_t address) {
    return address >= second_line ? line_span + (address - second_line) : address;
}

std::uint8_t ddram_address(int position) {
    return static_cast<std::uint8_t>(position >= line_span ? second_line + (position - line_span) : position);
}

Problem problem_with_nothing_due() {
    Problem problem;
    problem.ddram.size = ddram_positions;
    problem.cgram.size = cgram_positions;
    problem.ddram.need.fill(Need::passable);
    problem.cgram.need.fill(Need::passable);
    problem.ddram_cleared = problem.ddram;
    return problem;
}

Plan plan_flush(const Problem& problem) {
    const bool counter_known = problem.counter >= 0;
    auto order_of = [&](const SpaceNeeds& needs, Space space, bool counter_here, int start, int final) {
        Order order;
        order.needs = &needs;
        order.space = space;
        order.counter_here = counter_here;
        order.start = counter_here ? start : 0;
        order.final = final;
        if (!counter_here) {
            order.crossable = !uncrossed_place(needs, final, order.start);
        }
        return order;
    };
    const bool counter_in_ddram = counter_known && problem.counter_space == Space::ddram;
    const bool counter_in_cgram = counter_known && problem.counter_space == Space::cgram;
    const Order ddram = order_of(problem.ddram, Space::ddram, counter_in_ddram, problem.counter, problem.final_position);
    const Order cgram = order_of(problem.cgram, Space::cgram, counter_in_cgram, problem.counter, -1);
    // After a clear the counter is at 0x00, position 0.
    const Order cleared = order_of(problem.ddram_cleared, Space::ddram, true, 0, problem.final_position);

    TransitionTable table;
    const Outcome dd = solve(ddram, table);
    const Outcome cg = solve(cgram, table);
    Combination best;
    for (int dd_key = 0; dd_key < key_count; ++dd_key) {
        for (int cg_key = 0; cg_key < key_count; ++cg_key) {
            if (dd.cost[dd_key] < infinite && cg.cost[cg_key] < infinite) {
                weigh(problem, false, dd_key, dd.cost[dd_key], cg_key, cg.cost[cg_key], best);
            }
        }
    }
    // A clear costs at least its own reports and a character for each cell it leaves to
    // write: weigh it only when that could still win.
    Outcome dd_cleared;
    int least_with_clear = clear_reports(problem.delay_mult);
    for (int p = 0; p < problem.ddram_cleared.size; ++p) {
        if (problem.ddram_cleared.need[static_cast<std::size_t>(p)] == Need::required) {
            least_with_clear += report_costs.character;
        }
    }
    if (problem.clear_allowed && least_with_clear < best.cost) {
        dd_cleared = solve(cleared, table);
        for (int dd_key = 0; dd_key < key_count; ++dd_key) {
            for (int cg_key = 0; cg_key < key_count; ++cg_key) {
                if (dd_cleared.cost[dd_key] < infinite && cg.cost[cg_key] < infinite) {
                    weigh(problem, true, dd_key, dd_cleared.cost[dd_key], cg_key, cg.cost[cg_key], best);
                }
            }
        }
    }

    Plan result;
    result.cost = best.cost;
    result.set_final = best.set_final;
    result.clear = best.clear;
    result.display_control = problem.display_control;
    const Traced dd_runs = trace(best.clear ? cleared : ddram, table, best.clear ? dd_cleared : dd, best.dd_key);
    const Traced cg_runs = trace(cgram, table, cg, best.cg_key);
    auto add = [&](const Run& run) { result.runs[static_cast<std::size_t>(result.run_count++)] = run; };
    // The blocks in order: a CGRAM run carried on (before a clear, or the one carried-on
    // run), DDRAM's carried-on run, CGRAM's addressed runs, then DDRAM's with the run that
    // ends at the final position last.
    for (const Traced* traced : {&cg_runs, &dd_runs}) {
        for (int i = 0; i < traced->count; ++i) {
            if (!traced->runs[static_cast<std::size_t>(i)].addressed) {
                add(traced->runs[static_cast<std::size_t>(i)]);
            }
        }
    }
    for (const Traced* traced : {&cg_runs, &dd_runs}) {
        for (int i = 0; i < traced->count; ++i) {
            const Run& run = traced->runs[static_cast<std::size_t>(i)];
            if (run.addressed && !(traced == &dd_runs && i == traced->ending)) {
                add(run);
            }
        }
    }
    if (dd_runs.ending >= 0 && dd_runs.runs[static_cast<std::size_t>(dd_runs.ending)].addressed) {
        add(dd_runs.runs[static_cast<std::size_t>(dd_runs.ending)]);
    }
    result.clear_at = best.clear && key_at(best.cg_key).carried ? 1 : 0;
    if (problem.display_control) {
        const int before = best.control_at_block < best.block_count
                               ? best.blocks[static_cast<std::size_t>(best.control_at_block)].runs_before
                               : all_runs;
        result.display_control_at = before < result.run_count ? before : result.run_count;
    }
    return result;
}

}  // namespace morvel::panel::flush
