// The flush planner against the exhaustive search over panel operations: on every random
// problem the plan must be carried out as planned (every due write done, nothing blocked
// touched, the counter left at the cursor) and cost exactly the fewest reports there are.
#include <gtest/gtest.h>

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
    auto control = [&](int at) {
        if (plan.display_control && plan.display_control_at == at) {
            send(Register::instruction);
            control_sent = true;
        }
    };
    for (int i = 0; i < plan.run_count; ++i) {
        control(i);
        const Run& run = plan.runs[static_cast<std::size_t>(i)];
        const SpaceNeeds& needs = run.space == Space::ddram ? problem.ddram : problem.cgram;
        if (run.addressed) {
            send(Register::instruction);
            space = run.space;
            counter = run.start;
        } else {
            EXPECT_EQ(counter, run.start) << "a run carried on from somewhere the counter is not";
            EXPECT_EQ(space, run.space);
        }
        EXPECT_GT(run.length, 0);
        for (int step = 0; step < run.length; ++step) {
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
    for (int p = 0; p < ddram_positions; ++p) {
        if (problem.ddram.need[static_cast<std::size_t>(p)] == Need::required) {
            EXPECT_TRUE(dd_done[static_cast<std::size_t>(p)]) << "DDRAM position " << p << " left unwritten";
        }
    }
    for (int p = 0; p < cgram_positions; ++p) {
        if (problem.cgram.need[static_cast<std::size_t>(p)] == Need::required) {
            EXPECT_TRUE(cg_done[static_cast<std::size_t>(p)]) << "CGRAM position " << p << " left unwritten";
        }
    }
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
        if (problem.cgram.need[static_cast<std::size_t>(slot * 8)] == Need::blocked) {
            out << ' ' << slot;
        }
    }
    out << "; counter " << (problem.counter_space == Space::ddram ? "DD " : "CG ") << problem.counter << "; register "
        << static_cast<int>(problem.last_register) << "; final " << problem.final_position << "; display control "
        << problem.display_control;
    return out.str();
}

Problem empty_problem() {
    Problem problem;
    problem.ddram.size = ddram_positions;
    problem.cgram.size = cgram_positions;
    problem.ddram.need.fill(Need::passable);
    problem.cgram.need.fill(Need::passable);
    return problem;
}

// Due cells in clusters, so that gaps of every small width, runs across the end of a line
// and the wrap from 0x67 to 0x00 all come up.
Problem random_problem(std::mt19937& random) {
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    Problem problem = empty_problem();
    const int base = below(ddram_positions);
    const int due = below(7);
    for (int i = 0; i < due; ++i) {
        problem.ddram.need[static_cast<std::size_t>((base + below(14)) % ddram_positions)] = Need::required;
    }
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
    if (below(3) == 0) {
        problem.final_position = (base + below(18)) % ddram_positions;
    }
    problem.display_control = below(4) == 0;
    return problem;
}

TEST(FlushPlan, EveryRandomProblemCostsTheFewestReportsThereAre) {
    std::mt19937 random(20261220);
    for (int round = 0; round < 2000; ++round) {
        const Problem problem = random_problem(random);
        const Plan plan = plan_flush(problem);
        const int minimum = test_support::cheapest_flush(problem);
        ASSERT_GE(minimum, 0);
        EXPECT_EQ(plan.cost, minimum) << describe(problem);
        EXPECT_EQ(carry_out(problem, plan), plan.cost) << describe(problem);
        if (HasFailure()) {
            return;
        }
    }
}

// Small hand-made problems whose answer a person can count: (due DDRAM positions, counter,
// register, final) and the reports.
struct Case {
    const char* name;
    std::vector<int> due;
    int counter;
    Register last;
    int final_position;
    bool display_control;
    int reports;
};

TEST(FlushPlan, CountedCases) {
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
    };
    for (const Case& c : cases) {
        Problem problem = empty_problem();
        for (const int p : c.due) {
            problem.ddram.need[static_cast<std::size_t>(p)] = Need::required;
        }
        problem.counter = c.counter;
        problem.last_register = c.last;
        problem.final_position = c.final_position;
        problem.display_control = c.display_control;
        const Plan plan = plan_flush(problem);
        EXPECT_EQ(plan.cost, c.reports) << c.name;
        EXPECT_EQ(carry_out(problem, plan), c.reports) << c.name;
        EXPECT_EQ(test_support::cheapest_flush(problem), c.reports) << c.name;
    }
}

TEST(FlushPlan, ATieKeepsTheRunGoing) {
    Problem problem = empty_problem();
    problem.ddram.need[0] = Need::required;
    problem.ddram.need[4] = Need::required;
    const Plan plan = plan_flush(problem);
    ASSERT_EQ(plan.run_count, 1);
    EXPECT_EQ(plan.runs[0].start, 0);
    EXPECT_EQ(plan.runs[0].length, 5);
}

}  // namespace
