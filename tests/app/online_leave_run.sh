#!/usr/bin/env bash
# Two headless orv7 processes start a battle-royale battle through the loopback hub; once the
# client sees the host's aircraft, the host's process is killed. The client's network game sees
# its host gone (error 11), leaves the battle, and its mission ends through the network-lost
# state; the client goes on to the network error mode, and exits 0 when interrupted. Then a second
# battle, whose client is killed: the host ends the battle it cannot go on with alone and goes on
# to the online result.
#   online_leave_run.sh <orv7> <p2phub> <data folder>
set -u
orv7=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
hubexe=$2
data=$3
work=$(mktemp -d /tmp/orv7-leave-XXXXXX)
hub= host= client=
trap 'for p in $client $host $hub; do kill "$p" 2>/dev/null; done; [ -n "${ORV_KEEP_WORK:-}" ] || rm -rf "$work"' EXIT
. "$(dirname "$0")/hub_run_lib.sh"
watch hub host client
# the logs of a failed run
report() {
  for f in host client host2 client2; do echo "--- $f"; grep -aE '^event: |^online: |^hangar: |entered mode|COrv7UIManager: movie' "$work/$f.log" | grep -v 'radio line' | tail -30; done
  cat "$work/hub.err"
}
homes host client
start_hub
rules='2100!2101:0+2100!2103:2+2100!2109:201:2+2100!2109:202:5+2100!2109:203:2+2100!2109:208:2+2100!2109:213:0+2100!2109:231:0+2100!2109:220:1+2100!2109:222:200'
run() {  # name, user id, UI script
  local n=$1
  cd "$work/$n/data" || exit 1
  exec env HOME="$work/$n/home" XDG_RUNTIME_DIR="$work/$n/run" ORV_SIM_CLOCK=60 ORV_D3D_UNPACED=1 \
    ORV_STEAM_HUB="$port" ORV_STEAM_USER_ID="$2" ORV_UI_SCRIPT="$3" "$orv7" >/dev/null 2>"$work/$n.log"
}
(run host 0x0110000100000001 "100000=0,101000=1,2000/5=3,$rules+2100!2115,2100/5=2@lobby made,4200!4204@sees member 1 ready,4200/6=4@battle started") &
host=$!
wait_line "$work/host.log" '^event: frame [0-9]+ member 0 lobby made$' "$host"
check "the host makes a lobby as member 0" 0 $?
(run client 0x0110000100000002 \
  "100000=0,101000=1,2000/5=3,$rules+2100!2118,2100!2124:0@sessions found+2100!2121:1,2100/5=2@joined,2180/6=3,4200!4204,4200/6=4@battle started") &
client=$!
wait_line "$work/client.log" '^event: frame [0-9]+ member 1 sees member 0 aircraft' "$client"
check "the client plays the battle and sees the host's aircraft" 0 $?
kill -9 "$host" 2>/dev/null
wait "$host" 2>/dev/null
host=
# The host gone: the session ends for the client, whose mission leaves play for the online result
# and, with the host's loss reported, for the network error mode.
wait_line "$work/client.log" '^event: frame [0-9]+ member 1 session ended$' "$client"
check "the client's session ends with its host" 0 $?
wait_line "$work/client.log" 'entered mode "NetworkError"' "$client"
check "the client reaches the network error mode" 0 $?
line_after "$work/client.log" '^event: frame [0-9]+ member 1 member 0 left$' '^event: frame [0-9]+ member 1 member 0 removed$'
check "the client's mission removes its host" 0 $?
order=$(grep -aE 'entered mode "(OnlineGame|OnlineResult|NetworkError)"' "$work/client.log" | sed -E 's/.*"(.*)"/\1/' | tr '\n' ' ')
check "the client leaves the battle's mission for the network error" "OnlineGame OnlineResult NetworkError " "$order"
lost=$(grep -acE '^event: frame [0-9]+ member 1 battle result' "$work/client.log")
check "no battle result is made up for the lost battle" 0 "$lost"
stop "the client" "$client"
client=
stop_hub
# Again over a new hub, and now the client's process is killed: the host, alone in its battle,
# ends it (the battle cannot go on with one member) and leaves the mission for the online result,
# not for an error.
homes host2 client2
start_hub
(run host2 0x0110000100000001 "100000=0,101000=1,2000/5=3,$rules+2100!2115,2100/5=2@lobby made,4200!4204@sees member 1 ready,4200/6=4@battle started") &
host=$!
wait_line "$work/host2.log" '^event: frame [0-9]+ member 0 lobby made$' "$host"
check "the second battle: the host makes a lobby" 0 $?
(run client2 0x0110000100000002 \
  "100000=0,101000=1,2000/5=3,$rules+2100!2118,2100!2124:0@sessions found+2100!2121:1,2100/5=2@joined,2180/6=3,4200!4204,4200/6=4@battle started") &
client=$!
wait_line "$work/host2.log" '^event: frame [0-9]+ member 0 sees member 1 aircraft' "$host"
check "the second battle: the host sees the client's aircraft" 0 $?
kill -9 "$client" 2>/dev/null
wait "$client" 2>/dev/null
client=
wait_line "$work/host2.log" '^event: frame [0-9]+ member 0 member 1 left$' "$host"
check "the host sees the client leave" 0 $?
wait_line "$work/host2.log" 'entered mode "OnlineResult"' "$host"
check "the host's battle ends without the client" 0 $?
# The running mission took the member out as it heard of the leave: its record freed, its
# aircraft and counters gone.
line_after "$work/host2.log" '^event: frame [0-9]+ member 0 member 1 left$' '^event: frame [0-9]+ member 0 member 1 removed$'
check "the host's mission removes the member who left" 0 $?
errors=$(grep -acE 'entered mode "NetworkError"' "$work/host2.log")
check "the host reaches no network error" 0 "$errors"
stop "the host" "$host"
host=
stop_hub
if [ "$fail" != 0 ]; then report; fi
exit "$fail"
