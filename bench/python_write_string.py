#!/usr/bin/env python3
"""morvel.Panel.write_string of one changed character a call, each at the cell after the
last, over libtessel.so.1 on the platform that does nothing (bench/null-board/): the
package's cost per call, to set beside panel_refresh_bench's one_changed_character.

    python_write_string.py CALLS
"""

import sys
import time

import morvel

calls = int(sys.argv[1])
with morvel.Panel("16x2") as panel:
    panel.write_string(" " * 32)
    start = time.perf_counter_ns()
    for call in range(calls):
        panel.write_string("0123456789"[call % 10])
    elapsed = time.perf_counter_ns() - start
    if panel.frame[0][0] not in "0123456789":
        sys.exit("python_write_string.py: the frame does not hold what was written")
    reports = panel.planned_reports
print(f"python write_string, one changed character: {elapsed / calls:.0f} ns per call "
      f"({calls} calls, {reports} reports the last)")
