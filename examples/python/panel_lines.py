#!/usr/bin/env python3
"""Shows one or two lines on the panel of the first USB-IO board, through libtessel.so.

    panel_lines.py [--library PATH] LINE1 [LINE2]

The panel hangs off port 1 (the control lines) and extended code 3 (the panel's data bus),
as the board wires it. A line may hold the characters morvel-lcd takes (ASCII, halfwidth
katakana and the panel's symbols, from panel_charmap.py beside this file); a line longer
than the panel's 16 columns is cut at its width. Exit codes, as
morvel-lcd's: 0 shown, 1 no board found (or no libtessel to look with), 2 bad usage or
text, 3 a write to the board failed.

This is the library's six functions called over ctypes, the panel's protocol spelt out by
hand, without the minimal updates, recovery or board lock: to drive a panel from Python,
use the morvel package (docs/python.md, status_clock.py beside this file).
"""

import argparse
import ctypes
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from panel_charmap import NUMBER_ONLY, PANEL_CODES  # noqa: E402

NAME = "panel_lines.py"
SHOWN, NO_BOARD, BAD_USAGE, WRITE_FAILED = 0, 1, 2, 3

CONTROL_PORT = 1    # bit 0 RS (0 instruction, 1 character), bit 3 lets the byte through
REGISTER_SELECT = 0x01
TRANSFER = 0x08
PANEL_CODE = 3      # extended write code of the panel's data bus

WAKE_UP = 0x30              # 8-bit function set, sent three times to reset the controller
FUNCTION_SET = 0x38         # 8-bit bus, two lines, 5x8 dots
DISPLAY_ON = 0x0C           # display on, no cursor, no blink
CLEAR = 0x01
ENTRY_INCREMENT = 0x06
SET_ADDRESS = 0x80
LINE_ADDRESSES = (0x00, 0x40)
COLUMNS = 16                # a longer line is cut here, not run on into the other line


class Panel:
    def __init__(self, tessel):
        self.tessel = tessel
        self.control = None
        self.failed = False
        self.reason = ""  # the system's words for the first failed write, if it gave any

    def found(self):
        return self.tessel.uio_find(0, 0, 0, 0) == 0

    def _out(self, port, value, extended):
        ctypes.set_errno(0)
        if self.tessel.uio_out(port, value, extended, 0) != 0:
            if not self.failed and ctypes.get_errno() != 0:
                # libtessel.so leaves errno as the system set it.
                self.reason = f" ({os.strerror(ctypes.get_errno())})"
            self.failed = True

    def _send(self, value, register_select):
        control = TRANSFER | register_select
        if control != self.control:  # port 1 only when the control lines change
            self._out(CONTROL_PORT, control, 0)
            self.control = control
        self._out(PANEL_CODE, value, 1)

    def instruction(self, value):
        self._send(value, 0)

    def start(self):
        for pause in (0.003, 0.006, 0.003):
            time.sleep(pause)
            self.instruction(WAKE_UP)
        for value in (FUNCTION_SET, DISPLAY_ON, CLEAR, ENTRY_INCREMENT):
            self.instruction(value)

    def show(self, line, codes):
        self.instruction(SET_ADDRESS | LINE_ADDRESSES[line])
        for code in codes[:COLUMNS]:
            self._send(code, REGISTER_SELECT)

    def idle(self):
        self._out(CONTROL_PORT, 0, 0)


def load_tessel(library):
    """The library with the two calls bound, or None once the reason is told."""
    try:
        tessel = ctypes.CDLL(library, use_errno=True)
    except OSError as problem:
        tell(f"cannot load {library}: {problem}")
        return None
    for name in ("uio_find", "uio_out"):
        function = getattr(tessel, name)
        function.argtypes = [ctypes.c_int32] * 4
        function.restype = ctypes.c_int32
    return tessel


class TextProblem(ValueError):
    pass


def named(character):
    """A character for a message, as morvel-lcd names it: controls by number only."""
    number = f"U+{ord(character):04X}"
    if any(first <= ord(character) <= last for first, last in NUMBER_ONLY):
        return number
    return f'"{character}" ({number})'


def panel_codes(argument):
    """The panel's codes for a line as typed: its bytes read as UTF-8, as morvel-lcd reads
    its arguments, whatever the locale."""
    raw = os.fsencode(argument)
    text = raw.decode("utf-8", "surrogateescape")
    codes = bytearray()
    for position, character in enumerate(text, start=1):
        if 0xDC80 <= ord(character) <= 0xDCFF:  # a byte that is not UTF-8, kept by the decoder
            raise TextProblem(f"byte 0x{ord(character) - 0xDC00:02X} at character {position} is not UTF-8")
        code = PANEL_CODES.get(ord(character))
        if code is None:
            raise TextProblem(f"{named(character)} at character {position} is not on the panel")
        codes.append(code)
    return bytes(codes)


def tell(message):
    print(f"{NAME}: {message}", file=sys.stderr)


def main():
    parser = argparse.ArgumentParser(prog=NAME, description="Show lines on the USB-IO board's panel.")
    parser.add_argument("--library", default="libtessel.so.1", help="path or name of libtessel")
    parser.add_argument("lines", nargs="+", metavar="LINE", help="one or two lines of text")
    arguments = parser.parse_args()
    if len(arguments.lines) > 2:
        parser.error("the panel has two lines")
    lines = []
    for number, argument in enumerate(arguments.lines, start=1):
        try:
            lines.append(panel_codes(argument))
        except TextProblem as problem:
            tell(f"line {number}: {problem}; nothing was sent")
            print(f"Try '{NAME} --help'.", file=sys.stderr)
            return BAD_USAGE

    tessel = load_tessel(arguments.library)
    if tessel is None:
        return NO_BOARD
    panel = Panel(tessel)
    if not panel.found():
        tell("no USB-IO board found")
        return NO_BOARD
    panel.start()
    for line, codes in enumerate(lines):
        panel.show(line, codes)
    panel.idle()
    if panel.failed:
        tell(f"a write to the board failed{panel.reason}; was it unplugged?")
        return WRITE_FAILED
    return SHOWN


if __name__ == "__main__":
    sys.exit(main())
