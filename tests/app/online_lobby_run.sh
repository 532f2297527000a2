#!/usr/bin/env bash
# Two headless orv7 processes meet through the loopback hub: each walks from the title to the
# online menu (its connection is the network's set-up); the host sets the room's rules and makes
# a lobby, the client, started once the lobby exists, searches with the same rules, finds it and
# joins it as member 1. Both write their event lines; both processes exit 0 and the hub runs
# until it is stopped.
#   online_lobby_run.sh <orv7> <p2phub> <data folder>
set -u
orv7=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
hubexe=$2
data=$3
work=$(mktemp -d /tmp/orv7-lobby-XXXXXX)
hub= host= client=
trap 'for p in $client $host $hub; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
. "$(dirname "$0")/hub_run_lib.sh"
watch hub host client
# the logs of a failed run
report() {
  for f in host client; do echo "--- $f"; grep -aE '^event: |entered mode|COrv7UIManager: movie 2100' "$work/$f.log" | tail -20; done
  cat "$work/hub.err"
}
homes host client
start_hub
# The room's rules as the lobby screen sets them: lobby kind 0, rule kind 0, mission 0, time
# limit 5, two members, no content pack.
rules='2100!2101:0+2100!2103:0+2100!2109:1:0+2100!2109:2:5+2100!2109:3:2+2100!2109:13:0+2100!2109:31:0'
run() {  # name, user id, UI script, close step
  local n=$1
  cd "$work/$n/data" || exit 1
  exec env HOME="$work/$n/home" XDG_RUNTIME_DIR="$work/$n/run" ORV_SIM_CLOCK=60 ORV_D3D_UNPACED=1 \
    ORV_STEAM_HUB="$port" ORV_STEAM_USER_ID="$2" ORV_UI_SCRIPT="$3" ORV_SIM_CLOSE_AT="$4" \
    "$orv7" >/dev/null 2>"$work/$n.log"
}
(run host 0x0110000100000001 "100000=0,101000=1,2000/5=3,$rules+2100!2115" "") &
host=$!
wait_line "$work/host.log" '^event: frame [0-9]+ member 0 lobby made$' "$host"
check "the host makes a lobby as member 0" 0 $?
(run client 0x0110000100000002 \
  "100000=0,101000=1,2000/5=3,$rules+2100!2118,2100!2124:0@sessions found+2100!2121:1" "member 1 joined+60") &
client=$!
wait_line "$work/client.log" '^event: frame [0-9]+ member 1 joined$' "$client"
check "the client finds the lobby and joins it as member 1" 0 $?
# It closes 60 frames after it joined (its ORV_SIM_CLOSE_AT).
wait "$client"
check "the client exits 0" 0 $?
client=
stop "the host" "$host"
host=
stop_hub
found=$(grep -acE '^event: frame [0-9]+ member -1 sessions found$' "$work/client.log")
check "the client's search finds the lobby before it is in a room" 1 "$found"
lacks=$(grep -acE 'entered mode "NetworkError"' "$work/host.log" "$work/client.log" | awk -F: '{s+=$2} END {print s+0}')
check "neither process reaches the network error" 0 "$lacks"
if [ "$fail" != 0 ]; then report; fi
exit "$fail"
