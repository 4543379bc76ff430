// The reference for the display's flush: the fewest board reports that bring the panel to
// the wanted state, found by a shortest-path search over every sequence of the panel
// operations themselves (write a byte where the counter points, set a DDRAM or CGRAM
// address, send display control), each costing one report plus one when RS changes.
//
// The only narrowing: an address is set only where a write is due or where the cursor is
// to end, since setting it on a cell that needs nothing and writing over that cell costs
// more than setting it one cell later.
#pragma once

#include "flush_plan.h"

namespace test_support {

// The fewest reports for the problem, or -1 when nothing reaches it.
int cheapest_flush(const morvel::panel::flush::Problem& problem);

}  // namespace test_support
