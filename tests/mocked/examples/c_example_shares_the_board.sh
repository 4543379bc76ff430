#!/bin/sh
# The C example with --lock beside morvel-lcd, on the emulated board behind a mocked node
# (run under mocked-board): it takes a free board at once; while a feed holds the board it
# waits, then exits 4 having written nothing; once the feed has ended it takes the board.
#   c_example_shares_the_board.sh <morvel-lcd> <board_ports>
lcd="$1"
ports="$2"
work="$(mktemp -d)"
feed=
cleanup() {
  exec 3>&- 2>/dev/null
  [ -n "$feed" ] && kill "$feed" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*"
  exit 1
}

node="$("$lcd" list | awk 'NR == 1 { print $5 }')"
[ -n "$node" ] || fail "morvel-lcd list shows no board"

out="$("$ports" --lock "$node" 0x5a)" || fail "a free board: exit $?"
[ "$out" = "$(printf 'boards: 1\nport 0: 0x5a')" ] || fail "a free board: printed '$out'"

# A feed that stays until its input closes holds the board meanwhile.
mkfifo "$work/lines"
"$lcd" feed <"$work/lines" >/dev/null 2>"$work/feed.err" &
feed=$!
exec 3>"$work/lines"
printf 'held by\nthe feed\n' >&3
tries=0
while flock -n "$node" true; do
  tries=$((tries + 1))
  [ "$tries" -lt 200 ] || fail "the feed did not take the board within 10 s"
  sleep 0.05
done

"$ports" --lock "$node" 0x33 >"$work/out" 2>"$work/err"
code=$?
[ "$code" -eq 4 ] || fail "a board a feed holds: exit $code (want 4): $(cat "$work/err")"
grep -qx "the board is in use by another program" "$work/err" || fail "a board a feed holds: said '$(cat "$work/err")'"
[ ! -s "$work/out" ] || fail "a board a feed holds: it went on to the board: $(cat "$work/out")"

exec 3>&-
wait "$feed" || fail "the feed ended with $?: $(cat "$work/feed.err")"
feed=
out="$("$ports" --lock "$node" 0x21)" || fail "after the feed: exit $?"
[ "$out" = "$(printf 'boards: 1\nport 0: 0x21')" ] || fail "after the feed: printed '$out'"
echo "ok: free, held by a feed, free again"
