#!/bin/sh
# LCDd with the installed morvel.so and the installed sample section as its whole driver
# configuration, until it has drawn a frame; then ended by its process id. Exits with
# LCDd's status.   run_installed_module.sh LCDD_HOME MODULE_DIR WORK_DIR
set -eu
lcdd=$1 modules=$2 work=$3
mkdir -p "$work"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
{
  printf '[server]\nDriverPath=%s/\nDriver=morvel\nBind=127.0.0.1\nPort=%s\n' "$modules" "$port"
  printf 'ReportToSyslog=no\nReportLevel=5\nServerScreen=no\nForeground=yes\nUser=%s\n' "$(id -un)"
  cat "$modules/morvel.conf"
} > "$work/LCDd.conf"
# Emptied before LCDd starts: the redirection below happens in the background child, and
# until then the wait would read an earlier run's log and end a process not yet LCDd.
: > "$work/stderr"
"$lcdd/usr/sbin/LCDd" -c "$work/LCDd.conf" -f 2>> "$work/stderr" &
server=$!
tries=0
until grep -q 'screenlist_process' "$work/stderr"; do
  tries=$((tries + 1))
  if [ $tries -gt 200 ] || ! kill -0 $server 2>/dev/null; then
    cat "$work/stderr" >&2
    kill $server 2>/dev/null || true
    exit 1
  fi
  sleep 0.05
done
kill $server
status=0
wait $server || status=$?
exit $status
