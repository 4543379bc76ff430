#!/usr/bin/env python3
"""Writes morvel.ico: one 32x32 image in the 16 standard colours, 4 bits per pixel.

The picture is a 2-line character panel on its board, pins on top. Run it from anywhere:
    python3 app/window/icon/make_icon.py app/window/icon/morvel.ico
"""
import struct
import sys

# The 16 standard colours as (red, green, blue), in their usual order.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]

# One letter per pixel; '.' is transparent.
COLOURS = {'k': 0, 'g': 2, 's': 7, 'd': 8, 'l': 10, 'y': 11, 'w': 15}

GLYPH_ROWS = 5


def glyphs(text):
    font = {
        'M': ["#.#", "###", "###", "#.#", "#.#"],
        'O': ["###", "#.#", "#.#", "#.#", "###"],
        'R': ["##.", "#.#", "##.", "#.#", "#.#"],
        'V': ["#.#", "#.#", "#.#", "#.#", ".#."],
        'E': ["###", "#..", "##.", "#..", "###"],
        'L': ["#..", "#..", "#..", "#..", "###"],
        '1': [".#.", "##.", ".#.", ".#.", "###"],
        '2': ["##.", "..#", ".#.", "#..", "###"],
        ':': ["...", ".#.", "...", ".#.", "..."],
        '3': ["##.", "..#", ".#.", "..#", "##."],
        '4': ["#.#", "#.#", "###", "..#", "..#"],
        '_': ["...", "...", "...", "...", "###"],
    }
    return ["l".join(font[c][row] for c in text).replace('#', 'k').replace('.', 'l') for row in range(GLYPH_ROWS)]


def picture():
    # The screen reads "MORVEL" over "12:34_".
    board = "g" * 32
    holes = "gs" + "g" * 28 + "sg"
    bezel = "gk" + "k" * 28 + "kg"
    screen_blank = "gk" + "l" * 28 + "kg"

    def screen_row(content):
        return "gk" + "ll" + content + "l" * (28 - 2 - len(content)) + "kg"

    pins = "." * 8 + "y." * 8 + "." * 8
    rows = ["." * 32] * 4 + [pins] * 3
    rows += [board, holes, board, bezel, screen_blank]
    rows += [screen_row(r) for r in glyphs("MORVEL")]
    rows += [screen_blank]
    rows += [screen_row(r) for r in glyphs("12:34_")]
    rows += [screen_blank, bezel, board, holes, board]
    rows += ["." * 32] * (32 - len(rows))
    assert len(rows) == 32 and all(len(r) == 32 for r in rows), [len(r) for r in rows]
    return rows


def ico_bytes(rows):
    width = height = 32
    xor_rows = []
    and_rows = []
    for row in reversed(rows):  # bitmaps are stored bottom-up
        indices = [COLOURS.get(c, 0) for c in row]
        xor_rows.append(bytes((indices[i] << 4) | indices[i + 1] for i in range(0, width, 2)))
        mask = 0
        for c in row:
            mask = (mask << 1) | (c == '.')
        and_rows.append(mask.to_bytes(width // 8, 'big'))
    pixels = b"".join(xor_rows) + b"".join(and_rows)
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 4, 0, len(pixels), 0, 0, 16, 0)
    palette = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in PALETTE)
    image = header + palette + pixels
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", width, height, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def main():
    with open(sys.argv[1], "wb") as out:
        out.write(ico_bytes(picture()))


if __name__ == "__main__":
    main()
