// The reference for the display's flush: the fewest board reports that bring the panel to
// the wanted state, found by a shortest-path search over every sequence of the panel
// operations themselves (write a byte where the counter points, set a DDRAM or CGRAM
// address, send display control, clear the display, return home), each costing one report
// plus one when RS changes, a clear and a return home also their execution wait: 2 ms at
// the least, times the bus's delay multiplier, at one report a millisecond.
//
// The search keeps its own costs and its own model of what a clear does (every DDRAM cell
// blank, the counter at 0x00; CGRAM and the display control untouched); it shares only the
// problem's description with the planner.
//
// The only narrowings: an address is set only where a write is due or where the cursor is
// to end, since setting it on a cell that needs nothing and writing over that cell costs
// more than setting it one cell later; and the paths through a clear are searched only when
// their least possible cost (the clear and one report for each cell it leaves to write)
// is below the cheapest path without one.
#pragma once

#include "flush_plan.h"

namespace test_support {

// The fewest reports for the problem, or -1 when nothing reaches it.
int cheapest_flush(const morvel::panel::flush::Problem& problem);

}  // namespace test_support
