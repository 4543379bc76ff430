#!/bin/sh
# hidapi_calls_of.sh LOG SHIM COMMAND...: runs COMMAND with SHIM preloaded (beside what is
# preloaded already), then prints the hidapi calls it logged to LOG, one a line.
log=$1
shim=$2
shift 2
rm -f "$log"
LD_PRELOAD="$shim${LD_PRELOAD:+:$LD_PRELOAD}" MORVEL_HIDAPI_CALLS="$log" "$@" || exit
cat "$log"
