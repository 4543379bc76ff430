"""MORVEL's character panel from Python.

    import morvel

    with morvel.Panel("16x2") as lcd:
        lcd.write_string("Temp 21.5°C\\nｵﾝﾄﾞ OK")

A Panel keeps the frame you want and sends only what changed, through the same panel
layer as morvel-lcd's feed and the LCDd module: the same character map, custom
characters, bars, the board lock and recovery after the board was pulled out.
"""

from typing import List, NamedTuple, Optional

from ._core import BoardBusy, Error, NoBoard, Panel, WriteFailed
from ._core import list_boards as _list_boards

__all__ = ["Board", "BoardBusy", "Error", "NoBoard", "Panel", "WriteFailed", "boards"]


def _enter(self: Panel) -> Panel:
    return self


def _exit(self: Panel, *exc: object) -> None:
    self.close()


Panel.__enter__ = _enter  # type: ignore[attr-defined]
Panel.__exit__ = _exit  # type: ignore[attr-defined]


class Board(NamedTuple):
    """A board as morvel-lcd list tells of it; the details are None where the system's
    listing does not match the library's rows (as for the virtual board)."""

    row: int
    vendor_id: Optional[int]
    product_id: Optional[int]
    input_length: Optional[int]
    output_length: Optional[int]
    path: Optional[str]


def boards() -> List[Board]:
    """The boards found now, in the rows Panel(board=row) takes; empty when there are none.

    Raises morvel.Error when the system's HID library cannot be used."""
    return [Board(*row) for row in _list_boards()]
