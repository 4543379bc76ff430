"""Emulated USB-IO boards behind mocked hidraw nodes (mocked-board, umockdev), for the
package's tests: each test gets the boards it asks for, and reads back what the watched
board's panel shows and every report that reached it.

The interpreter must run with umockdev's preload library from its start; without it
this file starts pytest again with it. mocked-board comes from MOCKED_BOARD, else the
repository's build/linux/.
"""

import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import pytest

PRELOAD = "libumockdev-preload.so.0"


def pytest_configure(config):
    """Starts pytest again under umockdev's preload library, with its own output."""
    if PRELOAD in os.environ.get("LD_PRELOAD", ""):
        return
    os.environ["LD_PRELOAD"] = ":".join(filter(None, [os.environ.get("LD_PRELOAD"), PRELOAD]))
    capture = config.pluginmanager.getplugin("capturemanager")
    if capture is not None:
        capture.stop_global_capturing()
    os.execv(sys.executable, sys.orig_argv)


REPOSITORY = Path(__file__).resolve().parents[2]
MOCKED_BOARD = os.environ.get("MOCKED_BOARD", str(REPOSITORY / "build" / "linux" / "mocked-board"))
MORVEL_LCD = os.environ.get("MORVEL_LCD", str(Path(MOCKED_BOARD).parent / "morvel-lcd"))

RS = 0x01  # port 1, bit 0: the panel byte is character data, not an instruction


class MockedBoards:
    """mocked-board with its options, holding the boards until stop(); while it runs the
    process's libraries (and its children) see its boards."""

    def __init__(self, folder, options):
        self.folder = Path(folder)
        self.panel_file = self.folder / "panel"
        self.reports_file = self.folder / "reports"
        ready = self.folder / "testbed"
        self.process = subprocess.Popen(
            [MOCKED_BOARD, "--panel", str(self.panel_file), "--reports", str(self.reports_file), *options,
             "--", "sh", "-c", 'printf %s "$UMOCKDEV_DIR" >"$0.new" && mv "$0.new" "$0" && exec cat >/dev/null',
             str(ready)],
            stdin=subprocess.PIPE)
        deadline = time.monotonic() + 20
        while not ready.exists():
            if self.process.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError(f"mocked-board {' '.join(options)} did not start (exit {self.process.poll()})")
            time.sleep(0.01)
        self.testbed = ready.read_text()
        os.environ["UMOCKDEV_DIR"] = self.testbed

    def stop(self):
        os.environ.pop("UMOCKDEV_DIR", None)
        if self.process.poll() is None:
            self.process.stdin.close()
            self.process.wait(timeout=20)

    def state(self):
        """The watched panel's state: line0..., ac, ddram0, ddram1, cgram."""
        state = {}
        for line in self.panel_file.read_text(encoding="utf-8").splitlines():
            key, _, value = line.partition(": ")
            state[key] = value
        return state

    def lines(self):
        """What the watched panel shows, line by line, the blanks that pad them kept."""
        state = self.state()
        return tuple(state[f"line{n}"] for n in range(4) if f"line{n}" in state)

    def cgram(self):
        return bytes.fromhex(self.state()["cgram"])

    def ddram(self, line):
        return bytes.fromhex(self.state()[f"ddram{line}"])

    def reports(self):
        """Every report that reached the watched board so far, as bytes."""
        if not self.reports_file.exists():
            return []
        return [bytes.fromhex(line) for line in self.reports_file.read_text().splitlines()]

    def instructions(self, since=0):
        """The instruction bytes the panel took in reports[since:] (character data left out)."""
        control = 0
        taken = []
        for index, report in enumerate(self.reports()):
            if report[1] == 0x02:
                control = report[2]
            elif report[1] == 0x13 and index >= since and not control & RS:
                taken.append(report[2])
        return taken


@pytest.fixture
def mocked_boards():
    """mocked_boards(*options): emulated boards with mocked-board's options, for the test."""
    started = []
    with tempfile.TemporaryDirectory(prefix="morvel-pytest.") as folder:
        def start(*options):
            assert not started, "one set of boards at a time"
            started.append(MockedBoards(Path(folder), options))
            return started[0]

        yield start
        for boards in started:
            boards.stop()


@pytest.fixture
def board(mocked_boards):
    """One emulated board with a 16x2 panel."""
    return mocked_boards()
