#!/bin/bash
# Loads morvel-lcd's completion as bash loads it, and asks it what a user's TAB would get:
#   check_completion.sh COMPLETION_FILE MORVEL_LCD
# Run under mocked-board, so that --board offers the mocked board's row and node.
set -u
completion=$1
lcd=$2
# shellcheck source=/dev/null
source "$completion" || { echo "the completion does not load"; exit 1; }
[ "$(complete -p morvel-lcd)" = "complete -F _morvel_lcd morvel-lcd" ] || { echo "not registered for morvel-lcd"; exit 1; }

failures=0
expect() {
    local wanted=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMPREPLY=()
    _morvel_lcd
    local got="${COMPREPLY[*]}"
    if [ "$got" != "$wanted" ]; then
        echo "after '${*}': got '$got', wanted '$wanted'"
        failures=$((failures + 1))
    fi
}

expect "show" "$lcd" sh
expect "show feed clock list charmap init greet bye" "$lcd" ""
expect "clock charmap" "$lcd" -b 0 c
expect "--size" "$lcd" --si
expect "20x2 24x2 20x4" "$lcd" --size 2
expect "--delay-mult --delay" "$lcd" charmap --de
expect "--delay-mult" "$lcd" show --de
expect "--scroll --scroll-delay" "$lcd" feed --scr
expect "" "$lcd" show --scr
expect "" "$lcd" feed --refresh ""
expect "-" "$lcd" show ""
expect "0 /dev/hidraw100" "$lcd" --board ""
exit $((failures > 0))
