// What --help and --version print.
#pragma once

#include "morvel_version.h"

namespace morvel::lcd_tool {

// run prints this for --help before it looks for a command, so no board is needed. The text is
// kept in step by hand with the code: the defaults of 5 and 2 seconds are wait_ms and delay_ms in
// Request, and the command names are those of the commands table. Characters outside ASCII are
// written as their UTF-8 bytes, so they do not depend on the encoding the source is read in. A hex
// escape runs on through every hex digit after it, so a digit or a letter from a to f must not
// follow one directly; end the literal and begin another there.
inline constexpr char help_text[] =
    "Usage: morvel-lcd [OPTION...] COMMAND [LINE...]\n"
    "Puts text on the character panel of a USB-IO board, as the MORVEL window does.\n"
    "\n"
    "Commands:\n"
    "  show LINE...    start the panel and show the lines, one to the panel's lines;\n"
    "                  a LINE of - is read from standard input\n"
    "  clock           start the panel and show the local date and time\n"
    "  feed            show standard input: each line on the next panel line, the frame\n"
    "                  sent after the last one (only the cells that change)\n"
    "  list            the supported boards: row, vendor:product, report lengths, path\n"
    "  charmap         every code of the panel's character ROM, a screen at a time\n"
    "  init            start the panel (the other commands do it themselves)\n"
    "  greet           start the panel and show the greeting on both lines\n"
    "  bye             start the panel, clear it and show the farewell\n"
    "\n"
    "Options:\n"
    "  -b, --board B   the board: a row of list, from 0 (default 0), or its path\n"
    "  -s, --size CxL  the panel's columns x lines (default 16x2): 2 or 4 lines of 8 to 40\n"
    "                  columns, at most 80 cells (16x2, 20x2, 24x2, 40x2, 16x4, 20x4)\n"
    "      --no-init   do not start the panel first: it was started since it was powered\n"
    "  -w, --wait S    wait up to S seconds for a board another program uses (default 5);\n"
    "                  S may have a fraction, as 0.5\n"
    "      --delay S   charmap: S seconds between screens (default 2), as 0.5 too\n"
    "  -h, --help      show this help\n"
    "  -V, --version   show the version\n"
    "\n"
    "A line may hold ASCII, halfwidth katakana (\xEF\xBD\xB1\xEF\xBD\xB2\xEF\xBD\xB3...) and the panel's symbols"
    " \xC2\xB0 \xC2\xA5 \xE2\x86\x92 \xE2\x86\x90\n"
    "\xCE\xB1 \xCE\xB2 \xCE\xB5 \xCE\xBC \xCF\x83 \xCF\x81 \xCE\xB8 \xCF\x80 \xCE\xA3 \xCE\xA9"
    " \xC3\xA4 \xC3\xB6 \xC3\xBC \xC3\xB1 \xE2\x88\x9A \xE2\x88\x9E \xC3\xB7 \xC2\xA2 \xC2\xA3"
    " \xE5\x8D\x83 \xE4\xB8\x87 \xE5\x86\x86 \xE2\x96\x88. The panel shows \\ as"
    " \xC2\xA5 and ~ as \xE2\x86\x92.\n"
    "show refuses a line with any other character, and then sends nothing; feed shows ?\n"
    "in its place and says so once. A line longer than the panel is cut at its width.\n"
    "Put -- before a line that begins with -.\n"
    "\n"
    "feed goes on while the board is away, trying again once a second, and shows the\n"
    "latest frame when it is back. One program at a time uses a board: a run waits for\n"
    "the board up to --wait seconds.\n"
    "\n"
    "Exit status:\n"
    "  0  shown\n"
    "  1  no board found, or this program's own output could not be written\n"
    "  2  bad usage or text\n"
    "  3  a write to the board failed (the board unplugged, for example); for feed,\n"
    "     the last frame could not be shown\n"
    "  4  the board is in use by another program (after --wait seconds)\n"
    "  5  standard input could not be read (show -, feed)\n";

// MORVEL_VERSION_TEXT has to expand to a string literal, because it is joined to its neighbours
// when compiled. Like the help, this needs neither a command nor a board, but the whole command
// line is parsed first: an unknown option beside --version gives the usage error instead. When
// --help is given as well, the help is printed and this is not.
inline constexpr char version_text[] =
    "morvel-lcd " MORVEL_VERSION_TEXT "\n"
    "Copyright (c) 2026 TIRO\n"
    "Licence: MIT License; this is free software: you may change and share it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

}  // namespace morvel::lcd_tool
