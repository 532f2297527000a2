#!/usr/bin/env bash
# A headless orv7 makes a lobby through the loopback hub; a hostile user of the hub then sends it
# empty messages on a million distinct channels and joins and leaves its lobby 100,000 times
# without ever reading its own link. The game's resident memory (its frame marks) stays within
# 64 MiB of what it was when the lobby was made, its log grows by less than 1 MiB, and the game
# still runs and exits 0.
#   online_mail_flood_run.sh <orv7> <p2phub> <p2phub_forger> <data folder>
set -u
orv7=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
hubexe=$2
forger=$3
data=$4
work=$(mktemp -d /tmp/orv7-flood-XXXXXX)
hub= host=
trap 'for p in $host $hub; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
. "$(dirname "$0")/hub_run_lib.sh"
watch hub host
# the logs of a failed run
report() {
  echo "--- host"; grep -avE '^\[win32\] frame' "$work/host.log" | tail -40
  echo "--- flood"; cat "$work/flood.out"
  echo "--- hub"; tail -20 "$work/hub.err"
}
homes host
start_hub
rules='2100!2101:0+2100!2103:0+2100!2109:1:0+2100!2109:2:5+2100!2109:3:3+2100!2109:13:0+2100!2109:31:0'
hostid=0110000100000001 floodid=0110000100000003
# Under the address checker, its quarantine of freed blocks would count as growth: it is kept
# small (the setting means nothing to a plain build).
(cd "$work/host/data" && exec env HOME="$work/host/home" XDG_RUNTIME_DIR="$work/host/run" ORV_SIM_CLOCK=60 \
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=8" ORV_D3D_UNPACED=1 ORV_SIM_FRAME_MARKS=1 ORV_STEAM_HUB="$port" ORV_STEAM_USER_ID="0x$hostid" \
  ORV_UI_SCRIPT="100000=0,101000=1,2000/5=3,$rules+2100!2115" "$orv7" >/dev/null 2>"$work/host.log") &
host=$!
wait_line "$work/host.log" '^event: frame [0-9]+ member 0 lobby made$' "$host"
check "the host makes a lobby" 0 $?
mark() { grep -aE '^\[win32\] frame [0-9]+ pumped, resident [0-9]+ kB' "$work/host.log" | tail -1 | awk '{print $3, $6}'; }
read -r frame0 resident0 <<<"$(mark)"
log0=$(stat -c %s "$work/host.log")
"$forger" --flood "$port" $floodid $hostid 1000000 100000 >"$work/flood.out" 2>&1
check "the flood was sent" 0 $?
grep -q '^flooded 100000: joins and leaves of the lobby$' "$work/flood.out"
check "the flood found the lobby" 0 $?
# The host's reader has taken the mail once its drop count passed half a million; then the game
# plays on for 600 frames.
wait_line "$work/host.log" "^\[steam\] mail for [0-9]+ on channel [0-9]+ from [0-9]+ dropped: .*\(524288 dropped\)$" "$host"
check "the host dropped the flood's mail" 0 $?
wait_line "$work/host.log" "^\[win32\] frame $((frame0 + 600)) pumped" "$host"
check "the host plays on" 0 $?
peak=$(grep -aE '^\[win32\] frame [0-9]+ pumped, resident [0-9]+ kB' "$work/host.log" |
       awk -v f0="$frame0" '$3 >= f0 && $6 > m {m = $6} END {print m + 0}')
grown=$(( (peak - resident0) / 1024 ))
# The log's growth but for the frame marks this run asked for.
grew=$(tail -c +$((log0 + 1)) "$work/host.log" | grep -avE '^\[win32\] frame [0-9]+ pumped' | wc -c)
echo "resident at the lobby ${resident0} kB, peak after ${peak} kB; the log grew by $grew bytes"
check "the resident memory stays within 64 MiB of its start" 1 $(( grown < 64 ? 1 : 0 ))
check "the log grows by less than 1 MiB" 1 $(( grew < 1048576 ? 1 : 0 ))
stop "the host" "$host"
host=
stop_hub
if [ "$fail" != 0 ]; then report; fi
exit "$fail"
