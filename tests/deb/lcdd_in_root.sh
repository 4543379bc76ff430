#!/bin/sh
# Inside the fresh root, with a mocked board attached: LCDd from /etc/LCDd.conf in the
# foreground (-f), reporting to standard error (-s 0) at level 4 (-r 4), until its log says
# that it listens; then lcdproc's CPU screen until the panel shows it. LCDd is then killed
# outright, so that the panel keeps lcdproc's screen rather than LCDd's farewell.
#   lcdd_in_root.sh PANEL WORK
set -eu
panel=$1 work=$2
mkdir -p "$work"
# The mocked kernel's folders stay readable when LCDd drops root for its User (nobody), as
# a real /sys is.
chmod 755 "$TMPDIR" "$UMOCKDEV_DIR"
: > "$work/lcdd.err"
LCDd -c /etc/LCDd.conf -f -s 0 -r 4 2>> "$work/lcdd.err" &
server=$!
client=
# Neither outlives the script, whichever way it ends.
trap 'kill -9 $server $client 2>/dev/null || true' EXIT
tries=0
until grep -q 'Listening for queries' "$work/lcdd.err"; do
  tries=$((tries + 1))
  if [ $tries -gt 100 ] || ! kill -0 $server 2>/dev/null; then
    cat "$work/lcdd.err" >&2
    echo "LCDd did not start" >&2
    exit 1
  fi
  sleep 0.1
done
# The module LCDd mapped, from the folder Debian's LCDd loads drivers from.
grep -o '/usr/lib/[^ ]*/lcdproc/[^ ]*\.so' /proc/$server/maps | sort -u
# lcdproc with its CPU screen alone: without a configuration of its own it reads Debian's
# /etc/lcdproc.conf and turns several screens on.
{
  printf '[lcdproc]\nServer=127.0.0.1\nPort=13666\n[CPU]\nActive=true\n'
  for screen in Iface Memory Load TimeDate About SMP-CPU OldTime BigClock Uptime Battery CPUGraph ProcSize Disk MiniClock; do
    printf '[%s]\nActive=false\n' "$screen"
  done
} > "$work/lcdproc.conf"
lcdproc -c "$work/lcdproc.conf" -f C > "$work/lcdproc.out" 2>&1 &
client=$!
# Until the panel (mocked-board rewrites PANEL at each report) shows the CPU screen: LCDd
# rotates its own server screen in among the clients' (ServerScreen in Debian's
# configuration).
tries=0
# The whole line: the file follows each report, so a frame may be half sent.
until grep -Eq '^line0: CPU \[[^]]*\] *[0-9]{1,3}\.[0-9]%' "$panel" 2>/dev/null; do
  tries=$((tries + 1))
  if [ $tries -gt 300 ]; then
    cat "$work/lcdd.err" "$panel" >&2
    echo "the panel never showed lcdproc's CPU screen" >&2
    exit 1
  fi
  sleep 0.1
done
kill -9 $server
kill $client 2>/dev/null || true
wait $client 2>/dev/null || true
grep -E 'added screen|switched to screen' "$work/lcdd.err"
