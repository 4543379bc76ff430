#!/usr/bin/env python3
"""A status display with the morvel package: the time on line 0, the load average as a bar
on line 1, once a second. Only the characters that change reach the board; a board pulled
out and plugged back gets the whole frame again.

    status_clock.py [--size 16x2] [--board ROW_OR_PATH] [--ticks N]
"""

import argparse
import os
import sys
import time

import morvel


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--size", default="16x2", help="the panel's size (default 16x2)")
    parser.add_argument("--board", default="0", help="a row of morvel.boards(), or a device path")
    parser.add_argument("--ticks", type=int, default=0, help="stop after N updates (default: never)")
    options = parser.parse_args()
    board = int(options.board) if options.board.isdigit() else options.board
    try:
        panel = morvel.Panel(options.size, board=board, auto_flush=False)
    except (morvel.Error, ValueError) as error:
        sys.exit(f"status_clock.py: {error}")
    with panel:
        tick = 0
        while options.ticks == 0 or tick < options.ticks:
            load = os.getloadavg()[0]
            panel.cursor_pos = (0, 0)
            panel.write_string(time.strftime("%H:%M:%S").ljust(panel.columns))
            label = f"{load:4.2f} "
            panel.cursor_pos = (1, 0)
            panel.write_string(label + " " * (panel.columns - len(label)))
            panel.hbar(min(load / os.cpu_count(), 1.0), panel.columns - len(label), pos=(1, len(label)))
            if not panel.flush():
                print("status_clock.py: the board is away; trying again each second", file=sys.stderr)
            tick += 1
            if options.ticks == 0 or tick < options.ticks:
                time.sleep(1)


if __name__ == "__main__":
    main()
