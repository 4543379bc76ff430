#!/usr/bin/env bash
# morvel-smartie.dll driven by the test host through Wine's HID bus: the emulated board
# behind a mocked hidraw node (build/linux/mocked-board), listed by Wine, reached by the
# shipped tessel.dll beside the display DLL in displays\. The board is named by the path
# morvel-lcd.exe lists; the panel the run leaves is read from the emulated board.
#
#   display_through_wine.sh MOCKED_BOARD PREFIX HOST_FOLDER TESSEL_DLL MORVEL_LCD WORK
#
# Wine's own HID services run 64-bit under umockdev's preload: the prefix is a 64-bit one
# whatever the host's architecture.
set -uo pipefail
mocked_board="$1"
prefix="$2"
host_folder="$3"
tessel_dll="$4"
morvel_lcd="$5"
work="$6"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../../.." && pwd)"

if [ ! -x "$mocked_board" ]; then
  echo "FAILED: $mocked_board is missing: the mocked board comes from the Linux build (make linux)" >&2
  exit 1
fi
rm -rf "$work" && mkdir -p "$work/host/displays" || exit 1
cp "$host_folder/smartie_host_tests.exe" "$work/host/" &&
  cp "$host_folder/displays/morvel-smartie.dll" "$tessel_dll" "$work/host/displays/" || exit 1
export LC_ALL=C.UTF-8
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

"$mocked_board" --panel "$work/panel" --reports "$work/reports" -- \
  bash "$root/tests/wine/support/in_own_prefix.sh" "$prefix" win64 --hidraw-bus --boards 1 "$morvel_lcd" -- \
  bash -c '
    wine_run=("${@:4}")
    path="$("${wine_run[@]}" "$2" list 2>/dev/null | sed -n "1s/^0 [^ ]* [^ ]* [^ ]* //p" | tr -d "\r")"
    SMARTIE_BOARD_PATH="$path" SMARTIE_MORVEL_LCD="Z:${2//\//\\}" \
      "${wine_run[@]}" "$1/host/smartie_host_tests.exe" --gtest_filter=SmartieHost.ThroughWinesHidBus >"$3/host.log" 2>&1
  ' host "$work" "$morvel_lcd" "$work" "$root/scripts/wine-run" --arch=win64 >"$work/run.log" 2>&1 ||
  fail "the host: $(cat "$work/run.log" "$work/host.log" 2>/dev/null)"
grep -q "^\[  PASSED  \] 1 test" "$work/host.log" 2>/dev/null || fail "the host's case: $(cat "$work/host.log" 2>/dev/null)"
[ "$(sed -n 1,2p "$work/panel")" = "line0: farewell        "$'\n'"line1: ｱｲｳ from the hos" ] ||
  fail "the panel shows:"$'\n'"$(cat "$work/panel")"
[ -s "$work/reports" ] || fail "no report reached the board"

[ "$failures" -eq 0 ] || exit 1
echo "the host's lines on the board through Wine's HID bus; morvel-lcd.exe refused meanwhile"
