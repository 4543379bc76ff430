#!/bin/sh
# LCDd with the installed morvel.so and the installed sample section as its whole driver
# configuration, until it has drawn a frame; then ended by its process id. Exits with
# LCDd's status.   run_installed_module.sh LCDD_HOME MODULE_DIR WORK_DIR
set -eu
lcdd=$1 modules=$2 work=$3
mkdir -p "$work"
# A free port below the ephemeral range, where no outgoing connection takes it first.
port=$(python3 - <<'PICK'
import random, socket
low = int(open("/proc/sys/net/ipv4/ip_local_port_range").read().split()[0])
for _ in range(100):
    port = random.randrange(10000, low)
    with socket.socket() as s:
        try:
            s.bind(("127.0.0.1", port))
        except OSError:
            continue
    print(port)
    break
PICK
)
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
