// The flush planner against the exhaustive search over panel operations: on every random
// problem the plan must be carried out as planned (every due write done, nothing blocked
// touched, the counter left at the cursor) and cost exactly the fewest reports there are.
// Reports are counted here as the driver makes them, a clear's wait as the reports the
// board would have carried in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>

#include "cheapest_flush.h"
#include "flush_plan.h"

using namespace morvel;

namespace {

using namespace panel::flush;

// Carries the plan out on a model of the counter and RS, counting reports as the driver
// makes them; fails the test where the plan breaks a rule.
int carry_out(const Problem& problem, const Plan& plan) {
    // The checks are EXPECT because ASSERT returns without a value and so works only in a void
    // function; after a broken rule the count goes on.
    int reports = 0;
    Register reg = problem.last_register;
    Space space = problem.counter_space;
    int counter = problem.counter;
    std::array<bool, ddram_positions> dd_done{};
    std::array<bool, cgram_positions> cg_done{};
    auto send = [&](Register as) {
        reports += 1 + (reg != as);
        reg = as;
    };
    bool control_sent = false;
    bool cleared = false;
    // Sends what the plan puts ahead of the run with this index; an index equal to run_count means
    // after the last run, or in a plan with no runs. A clear goes before display control when both
    // share a place.
    auto control = [&](int at) {
        if (plan.clear && plan.clear_at == at) {
            EXPECT_TRUE(problem.clear_allowed);
            send(Register::instruction);
            reports += 2 * std::max(problem.delay_mult, 1);
            cleared = true;
            // Writes made before the clear no longer count, so their cells must be written again
            // if due after it. cg_done stays, since a clear leaves CGRAM alone.
            dd_done.fill(false);
            space = Space::ddram;
            counter = 0;
        }
        if (plan.display_control && plan.display_control_at == at) {
            send(Register::instruction);
            control_sent = true;
        }
    };
    for (int i = 0; i < plan.run_count; ++i) {
        // Has to come before needs is chosen: a clear placed here already makes ddram_cleared the
        // table this run is judged by.
        control(i);
        const Run& run = plan.runs[static_cast<std::size_t>(i)];
        const SpaceNeeds& needs =
            run.space == Space::ddram ? (cleared ? problem.ddram_cleared : problem.ddram) : problem.cgram;
        if (run.addressed) {
            send(Register::instruction);
            space = run.space;
            counter = run.start;
        } else {
            // Without an address the bytes go wherever the counter stands. A counter still at -1
            // fails here, so a run may carry on only from a known position.
            EXPECT_EQ(counter, run.start) << "a run carried on from somewhere the counter is not";
            EXPECT_EQ(space, run.space);
        }
        EXPECT_GT(run.length, 0);
        for (int step = 0; step < run.length; ++step) {
            // A run may pass the end of its space: from 79 with length 2 it writes positions 79
            // and 0 and leaves the counter at 1.
            const int p = (run.start + step) % needs.size;
            EXPECT_NE(needs.need[static_cast<std::size_t>(p)], Need::blocked) << "wrote a blocked position " << p;
            (run.space == Space::ddram ? dd_done[static_cast<std::size_t>(p)] : cg_done[static_cast<std::size_t>(p)]) =
                true;
            send(Register::data);
        }
        counter = (run.start + run.length) % needs.size;
    }
    control(plan.run_count);
    if (plan.set_final) {
        send(Register::instruction);
        space = Space::ddram;
        counter = problem.final_position;
    }
    // Judged by the table that holds at the end: after a clear, a due cell wanted blank needs no
    // write, while one that was right before may need one.
    const SpaceNeeds& ddram = cleared ? problem.ddram_cleared : problem.ddram;
    for (int p = 0; p < ddram_positions; ++p) {
        if (ddram.need[static_cast<std::size_t>(p)] == Need::required) {
            EXPECT_TRUE(dd_done[static_cast<std::size_t>(p)]) << "DDRAM position " << p << " left unwritten";
        }
    }
    for (int p = 0; p < cgram_positions; ++p) {
        if (problem.cgram.need[static_cast<std::size_t>(p)] == Need::required) {
            EXPECT_TRUE(cg_done[static_cast<std::size_t>(p)]) << "CGRAM position " << p << " left unwritten";
        }
    }
    // Equality catches both a display control left out and one sent though none was due.
    EXPECT_EQ(control_sent, problem.display_control);
    if (problem.final_position >= 0) {
        EXPECT_EQ(space, Space::ddram);
        EXPECT_EQ(counter, problem.final_position);
    }
    return reports;
}

std::string describe(const Problem& problem) {
    std::ostringstream out;
    out << "due DDRAM:";
    for (int p = 0; p < ddram_positions; ++p) {
        if (problem.ddram.need[static_cast<std::size_t>(p)] == Need::required) {
            out << ' ' << p;
        }
    }
    out << "; due CGRAM:";
    for (int p = 0; p < cgram_positions; ++p) {
        if (problem.cgram.need[static_cast<std::size_t>(p)] == Need::required) {
            out << ' ' << p;
        }
    }
    out << "; blocked CGRAM slots:";
    for (int slot = 0; slot < 8; ++slot) {
        // The first row speaks for the slot, because random_problem() blocks all eight rows
        // together.
        if (problem.cgram.need[static_cast<std::size_t>(slot * 8)] == Need::blocked) {
            out << ' ' << slot;
        }
    }
    out << "; counter " << (problem.counter_space == Space::ddram ? "DD " : "CG ") << problem.counter << "; register "
        << static_cast<int>(problem.last_register) << "; final " << problem.final_position << "; display control "
        << problem.display_control;
    if (problem.clear_allowed) {
        out << "; due after a clear:";
        for (int p = 0; p < ddram_positions; ++p) {
            if (problem.ddram_cleared.need[static_cast<std::size_t>(p)] == Need::required) {
                out << ' ' << p;
            }
        }
        out << "; delay multiplier " << problem.delay_mult;
    }
    return out.str();
}

// DD@4x4 is a run of 4 bytes from position 4 with its address sent; DD+4x4 is the same run carried
// on from the counter. At seven reports the first reads "plan of 7: DD@4x4".
std::string describe(const Plan& plan) {
    std::ostringstream out;
    out << "plan of " << plan.cost << ":";
    // Goes one step past the last run, so that a clear or display control placed after it is
    // printed too.
    for (int i = 0; i <= plan.run_count; ++i) {
        if (plan.clear && plan.clear_at == i) {
            out << " clear";
        }
        if (plan.display_control && plan.display_control_at == i) {
            out << " control";
        }
        if (i < plan.run_count) {
            const Run& run = plan.runs[static_cast<std::size_t>(i)];
            out << ' ' << (run.space == Space::ddram ? "DD" : "CG") << (run.addressed ? "@" : "+") << run.start << "x"
                << run.length;
        }
    }
    if (plan.set_final) {
        out << " final";
    }
    return out.str();
}

// Due cells in clusters, so that gaps of every small width, runs across the end of a line
// and the wrap from 0x67 to 0x00 all come up.
Problem random_problem(std::mt19937& random) {
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    Problem problem = problem_with_nothing_due();
    const int base = below(ddram_positions);
    // Up to six draws from a window of 14 cells that wraps past the last position; a cell drawn
    // twice is due once.
    const int due = below(7);
    for (int i = 0; i < due; ++i) {
        problem.ddram.need[static_cast<std::size_t>((base + below(14)) % ddram_positions)] = Need::required;
    }
    // About one slot in three is blocked, before any row is made due, so that the check further
    // down can keep blocked rows from turning into due ones.
    for (int slot = 0; slot < 8; ++slot) {
        if (below(3) == 0) {
            for (int row = 0; row < 8; ++row) {
                problem.cgram.need[static_cast<std::size_t>(slot * 8 + row)] = Need::blocked;
            }
        }
    }
    const int rows = below(3) == 0 ? below(4) : 0;
    for (int i = 0; i < rows; ++i) {
        const int p = below(cgram_positions);
        if (problem.cgram.need[static_cast<std::size_t>(p)] != Need::blocked) {
            problem.cgram.need[static_cast<std::size_t>(p)] = Need::required;
        }
    }
    // One problem in four has the counter unknown and one in four has it in CGRAM, perhaps on a
    // blocked row. In the rest it stands near the due cells, where a run can start without an
    // address.
    switch (below(4)) {
    case 0:
        problem.counter = -1;
        break;
    case 1:
        problem.counter_space = Space::cgram;
        problem.counter = below(cgram_positions);
        break;
    default:
        problem.counter = (base + below(16)) % ddram_positions;
        break;
    }
    problem.last_register = static_cast<Register>(below(3));
    // The window of 18 reaches past the 14 of the due cells, so a run can end on the cursor: with
    // base + 13 written last, the counter is left at base + 14.
    if (below(3) == 0) {
        problem.final_position = (base + below(18)) % ddram_positions;
    }
    problem.display_control = below(4) == 0;
    return problem;
}

// A frame shown and a frame wanted on a panel of one of the sizes a controller drives,
// mostly blank, as the display states them: a cell is due where the two differ, and after
// a clear where the wanted one is not blank. The CGRAM, the counter, RS, the cursor and
// display control as in random_problem().
Problem random_frame_problem(std::mt19937& random) {
    struct Size {
        int columns;
        int lines;
    };
    constexpr Size sizes[] = {{16, 2}, {20, 2}, {24, 2}, {40, 2}, {8, 2}, {16, 4}, {20, 4}};
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    Problem problem = random_problem(random);
    // Drops the due cells random_problem() placed without regard to the panel's size; its CGRAM
    // rows stay.
    problem.ddram.need.fill(Need::passable);
    problem.ddram_cleared.need.fill(Need::passable);
    problem.clear_allowed = true;
    // The first term adds 1 half the time, the second one time in four, so multipliers 1, 2 and 3
    // come up in the proportions 3 to 4 to 1.
    problem.delay_mult = 1 + below(4) / 2 + below(4) / 3;
    const Size size = sizes[below(7)];
    auto position_of = [&](int cell) {
        const int column = cell % size.columns;
        const int line = cell / size.columns;
        return (line % 2) * 40 + (line / 2) * size.columns + column;
    };
    const int cells = size.columns * size.lines;
    const int base = below(cells);
    const int spread = 2 + below(cells - 1);
    // At most 5 cells here, 6 below and 3 CGRAM rows make 14 tracked positions, within the 16
    // beyond which the search throws. Larger draws must keep to that limit.
    for (int i = below(6); i > 0; --i) {
        problem.ddram_cleared.need[static_cast<std::size_t>(position_of((base + below(spread)) % cells))] =
            Need::required;
    }
    // Drawn apart from the cells above, so all mixtures come up: due only now means wanted blank,
    // due only after a clear means already shown right.
    for (int i = below(7); i > 0; --i) {
        problem.ddram.need[static_cast<std::size_t>(position_of((base + below(spread)) % cells))] = Need::required;
    }
    if (problem.final_position >= 0) {
        problem.final_position = position_of(below(cells));
    }
    // Moves half of the DDRAM counters onto a visible cell; the others may stand in memory the
    // panel does not show.
    if (problem.counter >= 0 && problem.counter_space == Space::ddram && below(2) == 0) {
        problem.counter = position_of(below(cells));
    }
    return problem;
}

TEST(FlushPlan, EveryRandomProblemCostsTheFewestReportsThereAre) {
    std::mt19937 random(20261220);
    for (int round = 0; round < 4000; ++round) {
        const Problem problem = round % 2 == 0 ? random_problem(random) : random_frame_problem(random);
        const Plan plan = plan_flush(problem);
        const int minimum = test_support::cheapest_flush(problem);
        ASSERT_GE(minimum, 0);
        EXPECT_EQ(plan.cost, minimum) << describe(problem);
        // The plan's stated cost is held to the search's minimum above and to the replayed count
        // here. A plan that is cheap only because it leaves a due cell unwritten fails inside
        // carry_out().
        EXPECT_EQ(carry_out(problem, plan), plan.cost) << describe(problem) << "\n" << describe(plan);
        // Also sees the failures recorded inside carry_out(), and stops before later problems bury
        // the first bad one.
        if (HasFailure()) {
            return;
        }
    }
}

// Small hand-made problems whose answer a person can count: the due DDRAM positions and
// CGRAM rows, the counter, RS, the cursor's position, and with a clear the positions
// wanted other than blank; then the reports and whether the plan clears.
struct Case {
    const char* name;
    std::vector<int> due;
    int counter;
    Register last;
    int final_position;
    bool display_control;
    int reports;
    // The fields from here on have defaults, so simple cases leave them out. Cases are filled in
    // by position, so a field put in the middle shifts the values after it.
    std::vector<int> cgram_due = {};
    Space counter_space = Space::ddram;
    bool clear_allowed = false;
    std::vector<int> due_after_clear = {};
    int delay_mult = 1;
    bool clears = false;
};

// Takes a count and not a last position: span(2, 6) is 2 to 7.
std::vector<int> span(int first, int count) {
    std::vector<int> positions;
    for (int i = 0; i < count; ++i) {
        positions.push_back(first + i);
    }
    return positions;
}

TEST(FlushPlan, CountedCases) {
    // With RS on data, one addressed cell is RS, address, RS and byte: 4 reports. Cells 0 and 5
    // cost 8 as two such runs but 3 + 6 = 9 as one; cells 0 and 4 cost 8 either way. A clear from
    // the same start is RS, the instruction and its wait: 2 + 2 = 4 at multiplier 1, 2 + 6 = 8 at
    // multiplier 3.
    const Case cases[] = {
        {"nothing due", {}, 3, Register::data, -1, false, 0},
        {"one cell, address needed", {5}, 20, Register::data, -1, false, 4},
        {"one cell where the counter stands", {5}, 5, Register::data, -1, false, 1},
        {"one cell where the counter stands, RS to change", {5}, 5, Register::instruction, -1, false, 2},
        {"one cell after a start (RS unknown)", {5}, -1, Register::unknown, -1, false, 4},
        {"one cell, instruction image kept", {5}, -1, Register::instruction, -1, false, 3},
        {"gap of 3 resent or addressed alike", {0, 4}, -1, Register::data, -1, false, 8},
        {"gap of 4 addressed", {0, 5}, -1, Register::data, -1, false, 8},
        {"gap of 2 resent", {0, 3}, -1, Register::data, -1, false, 7},
        {"two cells across the end of line 0", {39, 40}, -1, Register::data, -1, false, 5},
        {"two cells across the wrap", {79, 0}, -1, Register::data, -1, false, 5},
        {"counter left on the cursor", {}, 7, Register::data, 7, false, 0},
        {"cursor moved", {}, 7, Register::data, 9, false, 2},
        {"cell before the cursor", {8}, 3, Register::data, 9, false, 4},
        {"display control alone", {}, 3, Register::data, -1, true, 2},
        {"display control with an address", {5}, 20, Register::data, -1, true, 5},
        {"the worked example: a clock's seconds from 59 to 00", {4, 6, 7}, 8, Register::data, -1, false, 7},
        // 5, 6 carried on and reaching the cursor at 7; the rows then move the counter, so
        // it is set again: 2 + (RS, address, RS, 2 rows) + (RS, address).
        {"carried run reaches the cursor, CGRAM rows due", {5, 6}, 5, Register::data, 7, false, 9, {8, 9}},
        {"carried run reaches the cursor, nothing else", {5, 6}, 5, Register::data, 7, false, 2},
        {"CGRAM row where the counter stands", {}, 8, Register::data, -1, false, 1, {8}, Space::cgram},
        // The clear: its instruction and 2 ms at one report a millisecond.
        {"a line going blank: clear", span(0, 8), 16, Register::data, -1, false, 4, {}, Space::ddram, true, {}, 1, true},
        {"a line going blank, clear slowed three times", span(0, 8), 16, Register::data, -1, false, 8, {},
         Space::ddram, true, {}, 3, true},
        {"a line going blank but one word: clear, write on from 0x00", span(0, 8), 16, Register::data, -1, false, 7,
         {}, Space::ddram, true, {0, 1}, 1, true},
        {"clear leaves the counter on the cursor at 0x00", span(2, 6), 16, Register::data, 0, false, 4, {},
         Space::ddram, true, {}, 1, true},
        {"clear, then the cursor set", span(2, 6), 16, Register::data, 5, false, 5, {}, Space::ddram, true, {}, 1,
         true},
        {"clear beside display control", span(0, 8), 16, Register::data, -1, true, 5, {}, Space::ddram, true, {}, 1,
         true},
        {"one cell as dear as a clear: no clear, which would blank the glass a moment", {5}, 20, Register::data, -1, false, 4, {}, Space::ddram, true, {}, 1, false},
        {"clear slowed until runs win", {0, 10, 20}, 30, Register::data, -1, false, 12, {}, Space::ddram, true, {}, 6,
         false},
        // The row at the counter is written before the clear moves the counter away.
        {"CGRAM row carried on, then the clear", span(0, 8), 8, Register::data, -1, false, 5, {8}, Space::cgram, true,
         {}, 1, true},
    };
    for (const Case& c : cases) {
        Problem problem = problem_with_nothing_due();
        for (const int p : c.due) {
            problem.ddram.need[static_cast<std::size_t>(p)] = Need::required;
        }
        // CGRAM positions count rows, eight to a slot, so 8 is the first row of slot 1.
        for (const int p : c.cgram_due) {
            problem.cgram.need[static_cast<std::size_t>(p)] = Need::required;
        }
        for (const int p : c.due_after_clear) {
            problem.ddram_cleared.need[static_cast<std::size_t>(p)] = Need::required;
        }
        problem.counter = c.counter;
        problem.counter_space = c.counter_space;
        problem.last_register = c.last;
        problem.final_position = c.final_position;
        problem.display_control = c.display_control;
        problem.clear_allowed = c.clear_allowed;
        problem.delay_mult = c.delay_mult;
        const Plan plan = plan_flush(problem);
        EXPECT_EQ(plan.cost, c.reports) << c.name;
        // The cost cannot settle this where both ways are equal: for the single cell at 5 a run
        // and a clear each come to 4.
        EXPECT_EQ(plan.clear, c.clears) << c.name;
        EXPECT_EQ(carry_out(problem, plan), c.reports) << c.name << ": " << describe(plan);
        // Holds the search itself to the hand count, so a mistake it shared with the planner would
        // show.
        EXPECT_EQ(test_support::cheapest_flush(problem), c.reports) << c.name;
    }
}

// Resending the three cells between costs 3, as do RS, address and RS for a second run. Cost
// checks accept either plan, so this one looks at the runs themselves.
TEST(FlushPlan, ATieKeepsTheRunGoing) {
    Problem problem = problem_with_nothing_due();
    problem.ddram.need[0] = Need::required;
    problem.ddram.need[4] = Need::required;
    const Plan plan = plan_flush(problem);
    ASSERT_EQ(plan.run_count, 1);
    EXPECT_EQ(plan.runs[0].start, 0);
    EXPECT_EQ(plan.runs[0].length, 5);
}

}  // namespace
