#!/usr/bin/env bash
# Runs a command in a Wine prefix of its own, for a test that must change what the system
# itself holds (a DLL in the system directory) or where its devices come from, which the
# prefix every other test shares must never see. The prefix is made on first use; its
# session is started before the command and ended after it. The command finds WINEPREFIX
# set, so scripts/wine-run runs its programs there.
#
#   in_own_prefix.sh PREFIX ARCH [OPTION...] -- COMMAND [ARG...]
#
#   --system FILE     FILE copied into the prefix's system directory (drive_c/windows/
#                     system32, the program's own system directory for either
#                     architecture) before the command runs
#   --env VAR=VALUE   in the command's environment only, not in the session's helpers'
#   --hidraw-bus      Wine's HID bus lists the hidraw nodes udev shows (it would stop at
#                     its SDL bus, which finds no library here), so that a board mocked
#                     around this script reaches Windows' own HID calls
#   --boards N LCD    before the command, waits (up to 60 s) until morvel-lcd.exe LCD's
#                     list shows N boards: Wine's HID bus lists the nodes a while after
#                     its session is up, and a program started before that finds none
set -uo pipefail
scripts="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../../scripts" && pwd)"
export WINEPREFIX="$1"
arch="$2"
shift 2
system_files=()
command_env=()
hidraw_bus=0
boards=
lister=
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  case "$1" in
    --system)
      system_files+=("$2")
      shift 2
      ;;
    --env)
      command_env+=("$2")
      shift 2
      ;;
    --hidraw-bus)
      hidraw_bus=1
      shift
      ;;
    --boards)
      boards="$2"
      lister="$3"
      shift 3
      ;;
    *)
      echo "in_own_prefix: unknown option $1" >&2
      exit 2
      ;;
  esac
done
shift

if [ "$hidraw_bus" = 1 ] && [ ! -f "$WINEPREFIX/.hidraw-bus" ]; then
  (
    source "$scripts/wine-env"
    morvel_wine_env "$arch"
    morvel_wine_prefix_ready
    wine reg add 'HKLM\System\CurrentControlSet\Services\winebus' /v 'Enable SDL' /t REG_DWORD /d 0 /f \
      >/dev/null 2>&1 && wineserver -w && touch "$WINEPREFIX/.hidraw-bus"
  ) || exit 1
fi
# The session's recorded processes, then whatever a program started later (explorer.exe
# /desktop for a message box, say), which would hold the test's output open: the prefix is
# this test's alone, so every Wine process in it goes.
end_session() {
  "$scripts/wine-session" stop "$arch"
  local dir pid exe left
  for _ in 1 2 3; do
    left=()
    for dir in /proc/[0-9]*; do
      pid="${dir#/proc/}"
      exe="$(readlink "$dir/exe" 2>/dev/null)" || continue
      [[ "$exe" == /usr/lib/wine/* ]] || continue
      tr '\0' '\n' 2>/dev/null <"$dir/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" && left+=("$pid")
    done
    [ ${#left[@]} -eq 0 ] && return 0
    kill -KILL "${left[@]}" 2>/dev/null
    sleep 0.2
  done
}
"$scripts/wine-session" start "$arch" >/dev/null || exit 1
trap end_session EXIT
for file in "${system_files[@]}"; do
  cp "$file" "$WINEPREFIX/drive_c/windows/system32/" || exit 1
done
if [ -n "$boards" ]; then
  deadline=$((SECONDS + 60))
  listed=-1
  until [ "$listed" = "$boards" ]; do
    if [ "$listed" -ge 0 ] && [ $SECONDS -ge $deadline ]; then
      echo "in_own_prefix: Wine's HID bus listed $listed boards, not $boards, within 60 s" >&2
      exit 1
    fi
    [ "$listed" -ge 0 ] && sleep 0.2
    listed="$("$scripts/wine-run" --arch="$arch" "$lister" list 2>/dev/null </dev/null | grep -c '^[0-9]')"
  done
fi
# The command's output goes through a file, not straight to the caller's pipe: a Wine
# process the command started (explorer.exe /desktop for a message box) inherits it, and
# ctest would wait for that process before it counts the test as done.
output="$(mktemp)"
env "${command_env[@]}" "$@" >"$output" 2>&1 </dev/null
status=$?
cat "$output"
rm -f "$output"
exit $status
