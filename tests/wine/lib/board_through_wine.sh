#!/usr/bin/env bash
# The Win32 backend against a supported board that Windows' own calls reach: the emulated
# board behind a mocked hidraw node (the cache setting MORVEL_MOCKED_BOARD), which Wine's HID bus lists,
# so SetupAPI and hid.dll as Wine loads them find it and carry its reports. Both transfers
# (tessel_dll_test), then the panel (morvel-lcd.exe init and show), with the board's
# output and input reports OUT and IN bytes long.
#
#   board_through_wine.sh MOCKED_BOARD PREFIX OUT:IN TESSEL_DLL_TEST MORVEL_LCD WORK
#
# Wine's own HID services run 64-bit, under umockdev's preload, so the prefix is a 64-bit
# one whatever the program's architecture.
set -uo pipefail
mocked_board="$1"
prefix="$2"
lengths="$3"
tessel_test="$4"
morvel_lcd="$5"
work="$6"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
wine_run=("$root/scripts/wine-run" --arch=win64)
out_length="${lengths%%:*}"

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

in_prefix() {
  "$mocked_board" --lengths "$lengths" "$@"
}

# A report as the board's node gets it: the bytes given, then zeros to OUT bytes.
report() {
  local bytes=("$@")
  while [ ${#bytes[@]} -lt "$out_length" ]; do
    bytes+=(00)
  done
  echo "${bytes[*]}"
}

# Both transfers through tessel.dll's exports.
in_prefix --reports "$work/transfers" -- bash "$here/../support/in_own_prefix.sh" "$prefix" win64 --hidraw-bus --boards 1 "$morvel_lcd" -- \
  "${wine_run[@]}" "$tessel_test" --gtest_filter=TesselDll.ASupportedBoardThroughWindowsOwnCalls \
  >"$work/transfers.log" 2>&1 || fail "the transfers: $(cat "$work/transfers.log")"
wanted="$(report 00 01 a5; report 00 02 5a; report 00 03; report 00 04)"
[ "$(cat "$work/transfers")" = "$wanted" ] ||
  fail "the reports the board got:"$'\n'"$(cat "$work/transfers")"$'\n'"wanted:"$'\n'"$wanted"

# The panel through morvel-lcd.exe beside the shipped tessel.dll.
in_prefix --reports "$work/panel-reports" --panel "$work/panel" -- \
  bash "$here/../support/in_own_prefix.sh" "$prefix" win64 --hidraw-bus --boards 1 "$morvel_lcd" -- \
  bash -c '"${@:3}" "$1" init && "${@:3}" "$1" show "ﾊﾝﾖｳ USB-IO" "$2"' show "$morvel_lcd" "build OK" "${wine_run[@]}" \
  >"$work/panel.log" 2>&1 || fail "morvel-lcd.exe: $(cat "$work/panel.log")"
[ "$(sed -n 1,2p "$work/panel")" = "line0: ﾊﾝﾖｳ USB-IO     "$'\n'"line1: build OK        " ] ||
  fail "the panel shows:"$'\n'"$(cat "$work/panel")"
[ -s "$work/panel-reports" ] || fail "no report reached the board from morvel-lcd.exe"
while read -r line; do
  words=($line)
  [ ${#words[@]} -eq "$out_length" ] || fail "a report of ${#words[@]} bytes, not $out_length: $line"
done <"$work/panel-reports"

[ "$failures" -eq 0 ] || exit 1
echo "the board got both transfers and the panel at $lengths"
