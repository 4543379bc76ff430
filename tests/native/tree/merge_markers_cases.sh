#!/usr/bin/env bash
# scripts/merge-markers over checkouts of its own making: each case one tracked file with
# the given text, the exit status and the FILE:LINE it must print.
#   merge_markers_cases.sh <scripts/merge-markers>
set -uo pipefail
check="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0

# name | file text (printf format) | exit | FILE:LINE printed, or "" for nothing
cases=(
  "conflict from a merge|a\n<<<<<<< HEAD\nb\n=======\nc\n>>>>>>> main\n|1|doc.md:2"
  "separator alone|one\n=======\n|1|doc.md:2"
  "closing marker alone|x\ny\n>>>>>>> topic\n|1|doc.md:3"
  "common ancestor of a diff3 conflict|x\n||||||| base\n|1|doc.md:2"
  "marker with nothing after it|<<<<<<<\n|1|doc.md:1"
  "clean text|no markers here\n|0|"
  "equals signs inside a line|a ======= b\n|0|"
  "eight equals signs|========\n|0|"
  "indented marker|  <<<<<<< HEAD\n|0|"
  "arrows in code|x <<<<<<< y\nstd::cout << 1;\n|0|"
)

for entry in "${cases[@]}"; do
  # The text itself may hold "|": the four fields are split from both ends.
  name="${entry%%|*}"
  rest="${entry#*|}"
  want_where="${rest##*|}"
  rest="${rest%|*}"
  want_exit="${rest##*|}"
  text="${rest%|*}"
  repo="$work/$(echo "$name" | tr ' ' '_')"
  git init -q "$repo"
  # shellcheck disable=SC2059  # the case's text is a printf format
  printf "$text" >"$repo/doc.md"
  git -C "$repo" add doc.md
  out="$("$check" "$repo" 2>/dev/null)"
  code=$?
  ok=1
  [ "$code" = "$want_exit" ] || ok=0
  if [ -n "$want_where" ]; then
    [[ "$out" == "$want_where:"* ]] || ok=0
  else
    [ -z "$out" ] || ok=0
  fi
  if [ "$ok" = 1 ]; then
    echo "ok: $name"
  else
    echo "FAILED: $name: exit $code (want $want_exit), printed '$out' (want '$want_where:...')"
    failed=1
  fi
done

# A file that is not tracked is not looked at.
repo="$work/untracked"
git init -q "$repo"
printf '<<<<<<< HEAD\n' >"$repo/scratch.txt"
if "$check" "$repo" >/dev/null 2>&1; then echo "ok: an untracked file"; else
  echo "FAILED: an untracked file was looked at"
  failed=1
fi
# Not a checkout: it says it cannot look, rather than passing.
"$check" "$work/no-such-folder" >/dev/null 2>&1
code=$?
if [ "$code" = 2 ]; then echo "ok: not a checkout"; else
  echo "FAILED: not a checkout gave exit $code (want 2)"
  failed=1
fi
exit "$failed"
