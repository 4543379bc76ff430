#!/usr/bin/env bash
# docs/morvel-lcd.md's morvel-lcd.exe examples typed into a Linux shell, through
# scripts/wine-run, beside the virtual board: each command's exit status, its messages and
# what the panel then shows (the board's trace replayed by trace-panel.exe).
#
#   from_a_shell.sh VIRTUAL_FOLDER TRACE_PANEL WORK WINE_RUN...
#
# WINE_RUN: scripts/wine-run and any arguments of its own.
set -uo pipefail
virtual_folder="$1"
trace_panel="$2"
work="$3"
wine_run=("${@:4}")

# Characters, not bytes, for the lengths below; the Wine processes get their own locale.
export LC_ALL=C.UTF-8
rm -rf "$work" && mkdir -p "$work" || exit 1
trace="$work/trace.txt"
export TESSEL_VIRTUAL_TRACE="Z:$trace"
cd "$virtual_folder" || exit 1
failures=0

fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# A visible line: the text padded with blanks to the panel's 16 characters.
line() {
  local text="$1"
  printf '%s%*s' "$text" $((16 - ${#text})) ''
}

# Runs a morvel-lcd.exe command line, typed after scripts/wine-run, after a panel start on
# a freshly traced board, and checks its exit status, its standard error and the panel's
# lines.
check() {
  local name="$1" status="$2" err="$3" line_1="$4" line_2="$5"
  shift 5
  rm -f "$trace"
  "${wine_run[@]}" morvel-lcd.exe init >"$work/out" 2>"$work/err" || fail "$name: init exited $?: $(cat "$work/err")"
  local before
  before="$(wc -l <"$trace")"
  "${wine_run[@]}" "$@" >"$work/out" 2>"$work/err"
  local got=$?
  [ "$got" -eq "$status" ] || fail "$name: exit status $got, wanted $status"
  [ "$(cat "$work/err")" = "$err" ] || fail "$name: standard error \"$(cat "$work/err")\", wanted \"$err\""
  [ ! -s "$work/out" ] || fail "$name: printed \"$(cat "$work/out")\""
  if [ "$status" -ne 0 ] && [ "$(wc -l <"$trace")" -ne "$before" ]; then
    fail "$name: reports sent after a refusal"
  fi
  local shown wanted
  shown="$("${wine_run[@]}" "$trace_panel" "Z:$trace")"
  wanted="$(line "$line_1")"$'\n'"$(line "$line_2")"
  [ "$shown" = "$wanted" ] || fail "$name: the panel shows \"$shown\", wanted \"$wanted\""
}

# ° goes out as 0xDF, the ROM's small circle, which the emulator's text names ﾟ.
check "katakana and the panel's symbols" 0 "" "ｻｰﾊﾞ OK" "25ﾟC  ¥1200" \
  morvel-lcd.exe show "ｻｰﾊﾞ OK" "25°C  ¥1200"
check "katakana beside ASCII" 0 "" "ﾊﾝﾖｳ USB-IO" "build OK" \
  morvel-lcd.exe show "ﾊﾝﾖｳ USB-IO" "build OK"
check "a line that begins with -" 0 "" "-5ﾟC" "" \
  morvel-lcd.exe show -- "-5°C"
check "a letter the panel lacks" 2 \
  "morvel-lcd: line 1: \"é\" (U+00E9) at character 8 is not on the panel; nothing was sent
Try 'morvel-lcd --help'." "" "" \
  morvel-lcd.exe show "ｱｲｳ café"

[ "$failures" -eq 0 ] || exit 1
echo "every example shows what it should"
