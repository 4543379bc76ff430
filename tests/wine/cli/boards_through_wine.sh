#!/usr/bin/env bash
# morvel-lcd.exe beside the shipped tessel.dll with two emulated boards behind mocked
# hidraw nodes that Wine's HID bus lists, so that its own listing (SetupAPI, hid.dll) and
# the library's find the same boards: list with two boards, a board chosen by its device
# path, and two runs at once held apart by the mutex of that path.
#
#   boards_through_wine.sh MOCKED_BOARD PREFIX MORVEL_LCD WORK
set -uo pipefail
mocked_board="$1"
prefix="$2"
morvel_lcd="$3"
work="$4"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../../.." && pwd)"

if [ ! -x "$mocked_board" ]; then
  echo "FAILED: $mocked_board is missing: the mocked board comes from the Linux build (make linux), or set MORVEL_MOCKED_BOARD" >&2
  exit 1
fi
rm -rf "$work" && mkdir -p "$work" || exit 1
export LC_ALL=C.UTF-8
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# Runs a script with the two boards, in the prefix whose Wine lists them; the panel of
# board 1 is told in $work/panel.
with_two_boards() {
  "$mocked_board" --boards 2 --watch 1 --panel "$work/panel" -- \
    bash "$root/tests/wine/support/in_own_prefix.sh" "$prefix" win64 --hidraw-bus --boards 2 "$morvel_lcd" -- \
    bash -c "$1" runs "$morvel_lcd" "$work" "$root/scripts/wine-run" --arch=win64
}

# The rows, and then the second one by its path.
with_two_boards '
  lcd=("${@:3}" "$1")
  "${lcd[@]}" list >"$2/list" 2>"$2/list.err"
  echo $? >"$2/list.status"
  path="$(sed -n "2s/^1 [^ ]* [^ ]* [^ ]* //p" "$2/list")"
  "${lcd[@]}" --board "$path" show "by its path" >"$2/show.out" 2>"$2/show.err"
  echo $? >"$2/show.status"
' >"$work/run.log" 2>&1 || fail "the runs: $(cat "$work/run.log")"
[ "$(cat "$work/list.status")" = 0 ] || fail "list exited $(cat "$work/list.status"): $(cat "$work/list.err")"
[ -z "$(grep -v "^ERROR: ld.so: object 'libumockdev-preload" "$work/list.err")" ] || fail "list said: $(cat "$work/list.err")"
row='1352:0100 in:9 out:9 \\\\\?\\hid#vid_1352&pid_0100#[^ ]+'
if ! grep -Eqx "0 $row" <(sed -n 1p "$work/list") || ! grep -Eqx "1 $row" <(sed -n 2p "$work/list") ||
  [ "$(wc -l <"$work/list")" -ne 2 ] || [ "$(sed -n 1p "$work/list" | cut -d' ' -f5)" = "$(sed -n 2p "$work/list" | cut -d' ' -f5)" ]; then
  fail "list printed:"$'\n'"$(cat "$work/list")"
fi
[ "$(cat "$work/show.status")" = 0 ] || fail "show --board PATH exited $(cat "$work/show.status"): $(cat "$work/show.err")"
[ "$(sed -n 1p "$work/panel")" = "line0: by its path     " ] || fail "board 1 shows:"$'\n'"$(cat "$work/panel")"

# A feed holds board 0 while its input stays open; a run that may not wait gives up with 4,
# one that may waits, and shows once the feed is done.
with_two_boards '
  lcd=("${@:3}" "$1")
  mkfifo "$2/feed.in"
  "${lcd[@]}" --wait 0 list >/dev/null 2>&1  # the prefix'"'"'s services up before the runs
  "${lcd[@]}" --board 1 feed <"$2/feed.in" >"$2/feed.out" 2>"$2/feed.err" &
  feed=$!
  exec 3>"$2/feed.in"
  printf "held\nby feed\n" >&3
  # The feed holds the board once its frame is on the panel; a Wine program can take
  # seconds to start on a loaded machine.
  for _ in $(seq 600); do
    [ "$(sed -n 1p "$2/panel")" = "line0: held            " ] && break
    sleep 0.1
  done
  # Neither run may hold the feed'"'"'s input open.
  "${lcd[@]}" --board 1 --wait 0 show refused >"$2/refused.out" 2>"$2/refused.err" 3>&-
  echo $? >"$2/refused.status"
  "${lcd[@]}" --board 1 --wait 60 show waited >"$2/waited.out" 2>"$2/waited.err" 3>&- &
  waiting=$!
  sleep 3
  exec 3>&-
  wait $feed
  echo $? >"$2/feed.status"
  wait $waiting
  echo $? >"$2/waited.status"
' >"$work/run.log" 2>&1 || fail "the runs at once: $(cat "$work/run.log")"
[ "$(cat "$work/feed.status")" = 0 ] || fail "the feed exited $(cat "$work/feed.status"): $(cat "$work/feed.err")"
[ "$(cat "$work/refused.status")" = 4 ] || fail "the run that may not wait exited $(cat "$work/refused.status")"
# Only morvel-lcd's own messages: the loader's words about umockdev's preload, which Wine's
# 32-bit side cannot take, are left out.
messages() {
  grep -v "^ERROR: ld.so: object 'libumockdev-preload" "$1"
}
[ "$(messages "$work/refused.err")" = "morvel-lcd: the board is in use by another program" ] ||
  fail "the run that may not wait said: $(cat "$work/refused.err")"
[ "$(cat "$work/waited.status")" = 0 ] || fail "the waiting run exited $(cat "$work/waited.status"): $(cat "$work/waited.err")"
[ "$(sed -n 1,2p "$work/panel")" = "line0: waited          "$'\n'"line1:                 " ] ||
  fail "after both, board 1 shows:"$'\n'"$(cat "$work/panel")"

[ "$failures" -eq 0 ] || exit 1
echo "list, --board PATH and the lock through Wine's HID bus"
