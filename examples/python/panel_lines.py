#!/usr/bin/env python3
"""Shows one or two lines on the panel of the first USB-IO board, through libtessel.so.

    panel_lines.py [--library PATH] LINE1 [LINE2]

The panel hangs off port 1 (the control lines) and extended code 3 (the panel's data bus),
as the board wires it. Text may hold ASCII and halfwidth katakana. Exit codes: 0 shown,
1 no board, 2 text the panel cannot show.
"""

import argparse
import ctypes
import sys
import time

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


class Panel:
    def __init__(self, library):
        self.tessel = ctypes.CDLL(library)
        for name in ("uio_find", "uio_out"):
            function = getattr(self.tessel, name)
            function.argtypes = [ctypes.c_int32] * 4
            function.restype = ctypes.c_int32
        self.control = None

    def found(self):
        return self.tessel.uio_find(0, 0, 0, 0) == 0

    def _send(self, value, register_select):
        control = TRANSFER | register_select
        if control != self.control:  # port 1 only when the control lines change
            self.tessel.uio_out(CONTROL_PORT, control, 0, 0)
            self.control = control
        return self.tessel.uio_out(PANEL_CODE, value, 1, 0) == 0

    def instruction(self, value):
        return self._send(value, 0)

    def start(self):
        for pause in (0.003, 0.006, 0.003):
            time.sleep(pause)
            self.instruction(WAKE_UP)
        for value in (FUNCTION_SET, DISPLAY_ON, CLEAR, ENTRY_INCREMENT):
            self.instruction(value)

    def show(self, line, codes):
        sent = self.instruction(SET_ADDRESS | LINE_ADDRESSES[line])
        for code in codes:
            sent = self._send(code, REGISTER_SELECT) and sent
        return sent

    def idle(self):
        self.tessel.uio_out(CONTROL_PORT, 0, 0, 0)


def panel_codes(text):
    """The panel's character codes for text: code page 932 bytes of one byte each."""
    codes = bytearray()
    for position, character in enumerate(text, start=1):
        try:
            encoded = character.encode("cp932")
        except UnicodeEncodeError:
            encoded = b""
        if len(encoded) != 1 or encoded[0] < 0x20 or encoded[0] == 0x7F:
            raise ValueError(f"the panel cannot show {character!r} (character {position})")
        codes += encoded
    return bytes(codes)


def main():
    parser = argparse.ArgumentParser(description="Show lines on the USB-IO board's panel.")
    parser.add_argument("--library", default="libtessel.so.1", help="path or name of libtessel")
    parser.add_argument("lines", nargs="+", metavar="LINE", help="one or two lines of text")
    arguments = parser.parse_args()
    if len(arguments.lines) > 2:
        parser.error("the panel has two lines")
    try:
        lines = [panel_codes(text) for text in arguments.lines]
    except ValueError as problem:
        print(f"panel_lines.py: {problem}", file=sys.stderr)
        return 2

    panel = Panel(arguments.library)
    if not panel.found():
        print("panel_lines.py: no USB-IO board found", file=sys.stderr)
        return 1
    panel.start()
    shown = all(panel.show(line, codes) for line, codes in enumerate(lines))
    panel.idle()
    return 0 if shown else 1


if __name__ == "__main__":
    sys.exit(main())
