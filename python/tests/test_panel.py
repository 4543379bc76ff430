"""morvel.Panel over emulated boards: what each call makes the panel show, read back from
the emulated controller, and the reports it took."""

import os
import subprocess
import sys
import time

import pytest

import morvel
from conftest import MORVEL_LCD

FULL_BLOCK = 0xFF


def padded(*lines, columns=16):
    return tuple(line.ljust(columns) for line in lines)


def run(panel, calls):
    for call in calls:
        call(panel)


WRITES = [
    ("ascii", "16x2", [lambda p: p.write_string("Temp 21.5")], ("Temp 21.5", "")),
    ("rom symbols", "16x2", [lambda p: p.write_string("25°C ¥1200\n→ αβ ü ÷ μΩ")],
     ("25ﾟC ¥1200", "→ αβ ü ÷ μΩ")),
    ("halfwidth katakana", "16x2", [lambda p: p.write_string("ｻｰﾊﾞ OK")], ("ｻｰﾊﾞ OK", "")),
    ("newline to the next line's start", "16x2", [lambda p: p.write_string("abc\ndef")], ("abc", "def")),
    ("return to the line's start", "16x2", [lambda p: p.write_string("hello\rJ")], ("Jello", "")),
    ("runs on at the right edge", "16x2", [lambda p: p.write_string("abcdefghijklmnopqr")],
     ("abcdefghijklmnop", "qr")),
    ("from the last line to the first", "16x2", [lambda p: p.write_string("a\nb\nc")], ("c", "b")),
    ("at the cursor", "16x2", [lambda p: setattr(p, "cursor_pos", (1, 4)), lambda p: p.write_string("here")],
     ("", "    here")),
    ("after the text written", "16x2", [lambda p: p.write_string("ab"), lambda p: p.write_string("cd")],
     ("abcd", "")),
    ("home keeps the frame", "16x2", [lambda p: p.write_string("hello"), lambda p: p.home(),
                                      lambda p: p.write_string("J")], ("Jello", "")),
    ("clear blanks and homes", "16x2", [lambda p: p.write_string("hello\nworld"), lambda p: p.clear(),
                                        lambda p: p.write_string("new")], ("new", "")),
    ("unknown character replaced", "16x2", [lambda p: p.write_string("café 漢", errors="replace")],
     ("caf? ?", "")),
    ("controls replaced", "16x2", [lambda p: p.write_string("a\tb\x1b", errors="replace")], ("a?b?", "")),
    ("a four-line panel", "20x4", [lambda p: p.write_string("one\ntwo\nthree\nfour")],
     ("one", "two", "three", "four")),
    ("a four-line panel runs on", "20x4", [lambda p: p.write_string("x" * 25)], ("x" * 20, "xxxxx", "", "")),
    ("forty columns", "40x2", [lambda p: p.write_string("a" * 39 + "bc")], ("a" * 39 + "b", "c")),
]


@pytest.mark.parametrize("size, calls, shown", [case[1:] for case in WRITES], ids=[case[0] for case in WRITES])
def test_each_call_shows_on_the_panel(mocked_boards, size, calls, shown):
    columns, lines = (int(n) for n in size.split("x"))
    boards = mocked_boards("--size", size)
    with morvel.Panel(size) as panel:
        run(panel, calls)
        assert boards.lines() == padded(*shown, columns=columns)
        # The frame reads back as the panel shows it, but the degree sign as itself (the
        # panel's ﾟ is the ROM's look-alike for it).
        assert len(panel.frame) == lines
        assert panel.frame == padded(*(line.replace("ﾟ", "°") for line in shown), columns=columns)


def test_frame_reads_back_the_characters_written(board):
    with morvel.Panel() as panel:
        panel.write_string("25°C ¥\\ ~→\nｵﾝﾄﾞ μΩ")
        # "\\" and "~" are the ROM's ¥ and →: the frame says what the panel shows.
        assert panel.frame == padded("25°C ¥¥ →→", "ｵﾝﾄﾞ μΩ")
        assert board.lines() == padded("25ﾟC ¥¥ →→", "ｵﾝﾄﾞ μΩ")


def test_cursor_pos_follows_the_text(board):
    with morvel.Panel() as panel:
        assert panel.cursor_pos == (0, 0)
        panel.write_string("abc")
        assert panel.cursor_pos == (0, 3)
        panel.write_string("\nxy")
        assert panel.cursor_pos == (1, 2)
        panel.write_string("z" * 14)
        assert panel.cursor_pos == (0, 0)


def test_custom_characters_show_where_the_text_holds_them(board):
    heart = [0b00000, 0b01010, 0b11111, 0b11111, 0b01110, 0b00100, 0b00000, 0b00000]
    bell = (0b00100, 0b01110, 0b01110, 0b01110, 0b11111, 0b00000, 0b00100, 0b00000)
    with morvel.Panel() as panel:
        panel.create_char(0, heart)
        panel.create_char(7, bytes(bell))
        panel.write_string("I\x00U\x07")
        assert board.ddram(0)[:4] == bytes([ord("I"), 0, ord("U"), 7])
        assert board.cgram()[0:8] == bytes(heart)
        assert board.cgram()[56:64] == bytes(bell)
        assert panel.frame[0].startswith("I\x00U\x07 ")
        # A slot redefined changes the cells that show it.
        panel.create_char(0, [0b11111] * 8)
        assert board.cgram()[0:8] == bytes([0b11111] * 8)


BARS = [
    # name, call, (line, first column, codes wanted there), the rows of a partial cell
    ("hbar whole cells", lambda p: p.hbar(0.5, 10), (0, 0, [FULL_BLOCK] * 5 + [0x20] * 5), None),
    ("hbar a partial cell", lambda p: p.hbar(0.54, 10, pos=(1, 2)), (1, 2, [FULL_BLOCK] * 5 + ["partial"]),
     [0b11000] * 8),
    ("hbar empty", lambda p: p.hbar(0.0, 4), (0, 0, [0x20] * 4), None),
    ("vbar a full bottom cell", lambda p: p.vbar(0.5, 2, pos=(1, 3)), (1, 3, [FULL_BLOCK]), None),
    ("vbar a partial cell", lambda p: p.vbar(0.25, 2, pos=(1, 5)), (1, 5, ["partial"]), [0] * 4 + [0b11111] * 4),
]


@pytest.mark.parametrize("call, cells, partial", [case[1:] for case in BARS], ids=[case[0] for case in BARS])
def test_bars(board, call, cells, partial):
    line, first, wanted = cells
    with morvel.Panel() as panel:
        call(panel)
        shown = board.ddram(line)[first:first + len(wanted)]
        for column, (code, want) in enumerate(zip(shown, wanted)):
            if want == "partial":
                assert code < 8, f"column {first + column}: code {code:#x}, not a custom character"
                assert list(board.cgram()[code * 8:code * 8 + 8]) == partial
            else:
                assert code == want, f"column {first + column}: code {code:#x}, want {want:#x}"


@pytest.mark.parametrize("mode, display_control", [("hide", 0x0C), ("line", 0x0E), ("blink", 0x0D)])
def test_cursor_mode_reaches_the_controller(board, mode, display_control):
    with morvel.Panel() as panel:
        panel.cursor_pos = (1, 3)
        sent = len(board.reports())
        panel.cursor_mode = mode
        assert panel.cursor_mode == mode
        instructions = board.instructions(since=sent)
        if mode == "hide":
            assert not [i for i in instructions if 0x08 <= i <= 0x0F], "a hidden cursor stays hidden"
        else:
            assert display_control in instructions
            # The cursor is at (1, 3): DDRAM 0x43.
            assert instructions[-1] == 0x80 | 0x43


def test_a_clock_tick_of_one_digit_takes_four_reports(board):
    with morvel.Panel() as panel:
        panel.write_string("12:00:00")
        sent = len(board.reports())
        panel.home()
        panel.write_string("12:00:01")
        assert len(board.reports()) - sent == 4
        assert panel.planned_reports == 4
        assert board.lines() == padded("12:00:01", "")
        # Nothing changed: nothing sent.
        sent = len(board.reports())
        panel.home()
        panel.write_string("12:00:01")
        assert len(board.reports()) == sent


def test_without_auto_flush_nothing_reaches_the_board_before_flush(board):
    with morvel.Panel(auto_flush=False) as panel:
        started = len(board.reports())
        panel.write_string("later\x01")
        panel.create_char(1, [1] * 8)
        assert len(board.reports()) == started
        assert board.lines() == padded("", "")
        assert panel.flush() is True
        assert board.ddram(0)[:6] == b"later\x01"
        assert board.cgram()[8:16] == bytes([1] * 8)
        # A slot no cell shows stays off the panel.
        panel.create_char(2, [2] * 8)
        assert panel.flush() is True
        assert board.cgram()[16:24] == bytes(8)


def test_init_false_takes_a_started_panel_and_writes_every_cell(board):
    with morvel.Panel() as panel:
        panel.write_string("old text")
    with morvel.Panel(init=False) as panel:
        panel.write_string("new")
        # No start sequence: the function set (0x38) was sent once, by the first panel.
        assert board.instructions().count(0x38) == 1
        assert board.lines() == padded("new", "")


@pytest.mark.parametrize("watched", [0, 1])
def test_two_panels_on_two_boards_in_one_process(mocked_boards, watched):
    boards = mocked_boards("--boards", "2", "--watch", str(watched))
    texts = ["board zero", "board one"]
    with morvel.Panel(board=0) as first, morvel.Panel(board=1) as second:
        for panel, text in ((first, texts[0]), (second, texts[1])):
            panel.write_string(text)
        first.write_string("!")
        second.cursor_pos = (1, 0)
        second.write_string("still one")
    shown = {0: padded("board zero!", ""), 1: padded("board one", "still one")}
    assert boards.lines() == shown[watched]


def test_a_board_by_its_path(board):
    path = morvel.boards()[0].path
    assert path.startswith("/dev/hidraw")
    with morvel.Panel(board=path) as panel:
        panel.write_string("by path")
        assert panel.row == 0
    assert board.lines() == padded("by path", "")


def test_boards_lists_what_morvel_lcd_lists(mocked_boards):
    mocked_boards("--boards", "2", "--foreign")
    listed = morvel.boards()
    lcd = subprocess.run([MORVEL_LCD, "list"], capture_output=True, text=True, check=True).stdout.splitlines()
    assert [b.row for b in listed] == [0, 1]
    assert [f"{b.row} {b.vendor_id:04x}:{b.product_id:04x} in:{b.input_length} out:{b.output_length} {b.path}"
            for b in listed] == lcd


def wait_for(condition, seconds=10):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.02)
    return True


def test_a_board_pulled_out_and_back_gets_the_whole_frame(mocked_boards):
    # The start takes 9 reports; then the board is pulled out and comes back on a new node.
    boards = mocked_boards("--unplug-after", "9", "--replug-after-ms", "300")
    old_path = morvel.boards()[0].path
    with morvel.Panel() as panel:
        assert len(boards.reports()) == 9
        with pytest.raises(morvel.WriteFailed, match=r"^a write to the board failed \([^)]+\); was it unplugged\?$"):
            panel.write_string("still here")
        assert panel.frame[0] == "still here".ljust(16)
        assert wait_for(lambda: morvel.boards())
        assert morvel.boards()[0].path != old_path
        # Tried again at most once a second after the failed write: sooner, False at once.
        assert wait_for(panel.flush)
        assert boards.lines() == padded("still here", "")
        # The fresh board was started again: its function set came after the re-plug.
        assert 0x38 in boards.instructions()
        panel.write_string("!")
        assert boards.lines() == padded("still here!", "")


def test_a_board_that_stays_away_fails_each_flush(mocked_boards):
    mocked_boards("--fail-writes-after", "9")
    with morvel.Panel(auto_flush=False) as panel:
        panel.write_string("lost")
        assert panel.flush() is False
        assert panel.flush() is False
        panel.auto_flush = True
        with pytest.raises(morvel.WriteFailed):
            panel.write_string("x")


CHILD = """
import sys, morvel
try:
    with morvel.Panel(wait=float(sys.argv[1])) as panel:
        panel.write_string(sys.argv[2])
except morvel.Error as error:
    print(type(error).__name__, error)
    sys.exit(4)
"""


def child(wait, text):
    return subprocess.Popen([sys.executable, "-c", CHILD, str(wait), text], stdout=subprocess.PIPE, text=True)


def test_two_processes_and_the_lock(board):
    with morvel.Panel() as panel:
        panel.write_string("parent")
        busy = child(0, "child")
        assert busy.wait(timeout=20) == 4
        assert busy.stdout.read() == "BoardBusy the board is in use by another program\n"
        lcd = subprocess.run([MORVEL_LCD, "--wait", "0", "show", "lcd"], capture_output=True, text=True)
        assert (lcd.returncode, lcd.stderr) == (4, "morvel-lcd: the board is in use by another program\n")
        assert board.lines() == padded("parent", "")
        waiting = child(10, "child")
        time.sleep(0.3)
    # The parent's lock went with the with block: the waiting child takes the board.
    assert waiting.wait(timeout=20) == 0
    assert board.lines() == padded("child", "")


def test_a_panel_waits_for_morvel_lcd_feed(board):
    feed = subprocess.Popen([MORVEL_LCD, "feed"], stdin=subprocess.PIPE, text=True)
    feed.stdin.write("from the feed\n\n")
    feed.stdin.flush()
    assert wait_for(lambda: board.lines()[0].startswith("from the feed"))
    with pytest.raises(morvel.BoardBusy):
        morvel.Panel(wait=0)
    feed.stdin.close()
    with morvel.Panel(wait=10) as panel:
        panel.write_string("after the feed")
    assert feed.wait(timeout=20) == 0
    assert board.lines() == padded("after the feed", "")


NO_BOARD = [
    ("none", ["--no-board"], {}, r"^no USB-IO board found$"),
    ("no such row", [], {"board": 3}, r"^no board 3: 1 board found, numbered from 0$"),
    ("no such path", [], {"board": "/dev/hidraw77"}, r"^no USB-IO board at /dev/hidraw77 \(morvel-lcd list shows them\)$"),
    # Two of morvel-lcd's messages make one sentence.
    ("unusable board", ["--descriptor", "-"], {},
     r"^no USB-IO board found; a USB-IO board is attached at /dev/hidraw[0-9]+ but cannot be used: "
     r"its report descriptor is empty$"),
]


@pytest.mark.parametrize("options, arguments, message", [case[1:] for case in NO_BOARD],
                         ids=[case[0] for case in NO_BOARD])
def test_no_board(mocked_boards, options, arguments, message):
    mocked_boards(*options)
    with pytest.raises(morvel.NoBoard, match=message):
        morvel.Panel(**arguments)


def test_no_boards_listed(mocked_boards):
    mocked_boards("--no-board", "--foreign")
    assert morvel.boards() == []


BAD_INPUT = [
    ("size the panel cannot drive", lambda: morvel.Panel("16x3"), ValueError,
     r"^size=16x3: not a panel size: 2 or 4 lines of 8 to 40 columns"),
    ("size that is no size", lambda: morvel.Panel("big"), ValueError, r"^size=big: not a panel size"),
    ("negative row", lambda: morvel.Panel(board=-1), ValueError, "board must be a row from 0"),
    ("board of another type", lambda: morvel.Panel(board=1.5), TypeError, "board must be an int"),
    ("negative wait", lambda: morvel.Panel(wait=-1), ValueError, "wait must be"),
]


@pytest.mark.parametrize("make, error, message", [case[1:] for case in BAD_INPUT],
                         ids=[case[0] for case in BAD_INPUT])
def test_bad_arguments_to_panel(board, make, error, message):
    with pytest.raises(error, match=message):
        make()
    assert board.reports() == [], "nothing reached the board"


BAD_CALLS = [
    ("slot outside 0 to 7", lambda p: p.create_char(8, [0] * 8), ValueError, r"^slot must be 0 to 7, not 8$"),
    ("negative slot", lambda p: p.create_char(-1, [0] * 8), ValueError, r"^slot must be 0 to 7, not -1$"),
    ("bitmap of seven rows", lambda p: p.create_char(0, [0] * 7), ValueError, r"^bitmap must have 8 rows, not 7$"),
    ("bitmap row too wide", lambda p: p.create_char(0, [0] * 7 + [32]), ValueError, r"^bitmap row 7 must be 0 to 31"),
    ("bitmap of text", lambda p: p.create_char(0, "abcdefgh"), TypeError, "bitmap must be a sequence of 8 ints"),
    ("bitmap of floats", lambda p: p.create_char(0, [0.5] * 8), TypeError, "bitmap must be a sequence of 8 ints"),
    ("a tab", lambda p: p.write_string("a\tb"), ValueError, r"^U\+0009 at character 2 is not on the panel$"),
    ("an escape", lambda p: p.write_string("ok\n\x1b[2J"), ValueError, r"^U\+001B at character 4 is not on the panel$"),
    ("what the panel lacks", lambda p: p.write_string("café"), ValueError,
     r'^"é" \(U\+00E9\) at character 4 is not on the panel$'),
    ("counted across the custom characters", lambda p: p.write_string("\x01\x02漢"), ValueError,
     r'^"漢" \(U\+6F22\) at character 3 is not on the panel$'),
    ("counted past katakana and a line", lambda p: p.write_string("ｱｲ\n°\x01ｳé"), ValueError,
     r'^"é" \(U\+00E9\) at character 7 is not on the panel$'),
    ("a lone surrogate", lambda p: p.write_string("a\ud800"), ValueError, "surrogates not allowed"),
    ("errors other than strict or replace", lambda p: p.write_string("a", errors="ignore"), ValueError,
     r'^errors must be "strict" or "replace", not "ignore"$'),
    ("cursor_pos outside", lambda p: setattr(p, "cursor_pos", (2, 0)), ValueError,
     r"^cursor_pos \(2, 0\) is outside the 16x2 panel \(rows 0 to 1, columns 0 to 15\)$"),
    ("cursor_pos past the columns", lambda p: setattr(p, "cursor_pos", (0, 16)), ValueError, "is outside"),
    ("cursor_pos not a pair", lambda p: setattr(p, "cursor_pos", (1,)), TypeError, "a \\(row, column\\) tuple"),
    ("cursor_mode unknown", lambda p: setattr(p, "cursor_mode", "underline"), ValueError,
     r'^cursor_mode must be "hide", "line" or "blink", not "underline"$'),
    ("hbar past the right edge", lambda p: p.hbar(0.5, 5, pos=(0, 12)), ValueError,
     r"^hbar of 5 cells from \(0, 12\) does not fit the 16x2 panel: 1 to 4 cells$"),
    ("vbar above the top", lambda p: p.vbar(0.5, 3, pos=(1, 0)), ValueError, "1 to 2 cells"),
    ("bar of no cells", lambda p: p.hbar(0.5, 0), ValueError, "from \\(0, 4\\) does not fit the 16x2 panel: 1 to 12 cells"),
    ("fraction above 1", lambda p: p.hbar(1.5, 4), ValueError, r"^fraction must be from 0.0 to 1.0, not 1.5$"),
    ("fraction not a number", lambda p: p.vbar(float("nan"), 1), ValueError, "fraction must be from 0.0 to 1.0"),
]


@pytest.mark.parametrize("call, error, message", [case[1:] for case in BAD_CALLS],
                         ids=[case[0] for case in BAD_CALLS])
def test_bad_input_leaves_the_panel_as_it_was(board, call, error, message):
    with morvel.Panel() as panel:
        panel.write_string("kept")
        sent = len(board.reports())
        with pytest.raises(error, match=message):
            call(panel)
        assert len(board.reports()) == sent
        assert panel.frame == padded("kept", "")
        assert panel.cursor_pos == (0, 4)


def test_a_closed_panel_says_so(board):
    panel = morvel.Panel()
    panel.close()
    assert panel.closed
    for call in (lambda: panel.write_string("x"), panel.flush, lambda: panel.frame, panel.clear):
        with pytest.raises(morvel.Error, match="^the panel is closed$"):
            call()
    # The board is free again.
    with morvel.Panel(wait=0) as again:
        again.write_string("again")
    assert board.lines() == padded("again", "")


def test_help_describes_the_panel():
    import pydoc
    text = pydoc.render_doc(morvel.Panel, renderer=pydoc.plaintext)
    for words in ("write_string(self", "errors: str = 'strict'", "create_char(self", "cursor_mode", "auto_flush",
                  "BoardBusy", "0b10000 the leftmost"):
        assert words in text
    assert issubclass(morvel.NoBoard, morvel.Error) and issubclass(morvel.BoardBusy, morvel.Error)
    assert issubclass(morvel.WriteFailed, morvel.Error)


def test_the_package_carries_its_type_hints():
    folder = os.path.dirname(morvel.__file__)
    assert os.path.exists(os.path.join(folder, "py.typed"))
    assert os.path.exists(os.path.join(folder, "_core.pyi"))


def test_the_status_clock_example(board):
    example = os.path.join(os.path.dirname(__file__), "..", "..", "examples", "python", "status_clock.py")
    done = subprocess.run([sys.executable, example, "--ticks", "2"], capture_output=True, text=True, timeout=30)
    assert (done.returncode, done.stderr) == (0, "")
    clock, load = board.lines()
    assert time.strptime(clock.strip(), "%H:%M:%S")
    label = load.split(" ")[0]
    assert abs(float(label) - os.getloadavg()[0]) < 5
    # The bar's cells after the label: full blocks, at most one partial cell, then blanks.
    bar = board.ddram(1)[len(label) + 1:16]
    lit = len(bar) - len(bar.lstrip(bytes([FULL_BLOCK])))
    assert all(code == 0x20 for code in bar[lit + 1:]), bar.hex(" ")


def test_the_status_clock_example_without_a_board(mocked_boards):
    mocked_boards("--no-board")
    example = os.path.join(os.path.dirname(__file__), "..", "..", "examples", "python", "status_clock.py")
    done = subprocess.run([sys.executable, example, "--ticks", "1"], capture_output=True, text=True, timeout=30)
    assert (done.returncode, done.stderr) == (1, "status_clock.py: no USB-IO board found\n")
