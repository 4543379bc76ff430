#!/usr/bin/env bash
# Runs a Windows program through scripts/wine-run in a Wine prefix of its own, for a test
# that must change what the system itself holds (a DLL in the system directory), which the
# prefix every other test shares must never see. The prefix is made on first use; its
# session is started before the program and ended after it.
#
#   in_own_prefix.sh PREFIX ARCH [--system FILE]... [--env VAR=VALUE]... -- PROGRAM ARG...
#
# FILE: copied into the prefix's system directory (drive_c/windows/system32, which is the
# program's own system directory for either architecture) before the program runs.
# VAR=VALUE: in the program's environment only, not in the session's helpers'.
set -uo pipefail
scripts="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../../scripts" && pwd)"
export WINEPREFIX="$1"
arch="$2"
shift 2
system_files=()
program_env=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  case "$1" in
    --system)
      system_files+=("$2")
      shift 2
      ;;
    --env)
      program_env+=("$2")
      shift 2
      ;;
    *)
      echo "in_own_prefix: unknown option $1" >&2
      exit 2
      ;;
  esac
done
shift

"$scripts/wine-session" start "$arch" >/dev/null || exit 1
trap '"$scripts/wine-session" stop "$arch"' EXIT
for file in "${system_files[@]}"; do
  cp "$file" "$WINEPREFIX/drive_c/windows/system32/" || exit 1
done
env "${program_env[@]}" "$scripts/wine-run" --arch="$arch" "$@"
