#!/usr/bin/env bash
# Two headless orv7 processes fight an online battle through the loopback hub: the host makes a
# lobby, the client joins it, both go on into the room; in the briefing both mark themselves
# ready, the host starts the battle, both load the battle's mission (the demo's online mission: a
# seat for each member) and, once the start's synchronisation is done, play it: each flies its
# own aircraft and sees the other's as a mirror placed by the states it receives. Both write
# their event lines, which name their member; the client's pad sends a quick message that both
# hear from its slot; all three processes exit 0.
#   online_battle_run.sh <orv7> <p2phub> <data folder>
set -u
orv7=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
hubexe=$2
data=$3
work=$(mktemp -d /tmp/orv7-battle-XXXXXX)
hub= host= client=
trap 'for p in $client $host $hub; do kill "$p" 2>/dev/null; done; [ -n "${ORV_KEEP_WORK:-}" ] || rm -rf "$work"' EXIT
. "$(dirname "$0")/hub_run_lib.sh"
watch hub host client
# the logs of a failed run
report() {
  for f in host client; do echo "--- $f"; grep -aE '^event: |entered mode|COrv7UIManager: movie' "$work/$f.log" | tail -30; done
  cat "$work/hub.err"
}
homes host client
start_hub
# The room's rules as the lobby screen sets them: lobby kind 0, rule kind 2 (battle royale),
# mission 2 (the demo's online mission, group 2 number 1), time limit 5, two members, no
# content pack.
rules='2100!2101:0+2100!2103:2+2100!2109:201:2+2100!2109:202:5+2100!2109:203:2+2100!2109:208:2+2100!2109:213:0+2100!2109:231:0'
run() {  # name, user id, UI script, pad script
  local n=$1
  cd "$work/$n/data" || exit 1
  exec env HOME="$work/$n/home" XDG_RUNTIME_DIR="$work/$n/run" ORV_SIM_CLOCK=60 ORV_D3D_UNPACED=1 \
    ORV_STEAM_HUB="$port" ORV_STEAM_USER_ID="$2" ORV_UI_SCRIPT="$3" ${4:+ORV_XINPUT_SCRIPT="$4"} "$orv7" >/dev/null 2>"$work/$n.log"
}
# The online menu hands over to the room once the lobby is made or joined (menu result 2 of
# kind 5); the briefing (movie 4200) asks for the battle start (message 4204) and, once it has
# started, starts the sortie (room action 4 of kind 6). The host asks once it sees the client
# ready; the client passes the room screen (movie 2180) first.
(run host 0x0110000100000001 "100000=0,101000=1,2000/5=3,$rules+2100!2115,2100/5=2@lobby made,4200!4204@sees member 1 ready,4200/6=4@battle started" "sees member 1 aircraft+150@0:0x2000;+10@0:0") &
host=$!
wait_line "$work/host.log" '^event: frame [0-9]+ member 0 lobby made$' "$host"
check "the host makes a lobby as member 0" 0 $?
(run client 0x0110000100000002 \
  "100000=0,101000=1,2000/5=3,$rules+2100!2118,2100!2124:0@sessions found+2100!2121:1,2100/5=2@joined,2180/6=3,4200!4204,4200/6=4@battle started" \
  "sees member 0 aircraft+60@0:0x1;+1@0:0") &
client=$!
wait_line "$work/client.log" '^event: frame [0-9]+ member 1 joined$' "$client"
check "the client finds the lobby and joins it as member 1" 0 $?
# Each marks itself ready, the battle starts on both, and both reach the mission's play: the
# mission's two player seats, the host's member 0 in the first (slot 0), the client's member 1 in
# the second (slot 1); each flies its own and mirrors the other's from the states it receives.
for who in host:0:1 client:1:0; do
  IFS=: read -r n m other <<<"$who"
  pid=$host; [ "$n" = client ] && pid=$client
  # The start's launch request is the room's load synchronisation: the host counts both members
  # loaded, the client at least itself; then the time sync's round.
  loaded='2 loaded'; [ "$n" = client ] && loaded='[12] loaded'
  for step in ready 'battle started' "launch request done, $loaded" 'time sync done' 'appeared obj 0 aircraft unit 0 side 1 pos 0.00 500.00 0.00' \
    'appeared obj 1 aircraft unit 1 side 2 pos 0.00 500.00 3000.00' "sees member $other aircraft obj $other sent"; do
    wait_line "$work/$n.log" "^event: frame [0-9]+ member $m $step" "$pid"
    check "the $n (member $m): $step" 0 $?
  done
  c=$(grep -ac 'entered mode "OnlineGame"' "$work/$n.log")
  check "the $n plays the battle's mission" 1 "$c"
done
# The first state each received is where the other's aircraft flew from its seat at its cruise
# (between 100 and 250 m/s), the host's southward from z 0, the client's northward from z 3000.
speed() {  # log, member seen, seat z, direction
  grep -aE "^event: frame [0-9]+ member [01] sees member $2 aircraft" "$1" | head -1 |
    awk -v z0="$3" -v d="$4" '{t=$(NF-4); z=$NF; if (t > 0) printf "%d", ((z - z0) * d / t >= 100 && (z - z0) * d / t <= 250); else print 0}'
}
check "the host's first state of member 1 is on its flight" 1 "$(speed "$work/host.log" 1 3000 -1)"
check "the client's first state of member 0 is on its flight" 1 "$(speed "$work/client.log" 0 0 1)"
# A mirror comes into play along its seat's heading: where the host's mirror of the client's
# aircraft first leaves its seat (z 3000) it has flown north, the client's mirror of the host's
# south of its seat (z 0).
# The line where it leaves may come after the state was seen: each log is waited on until it holds
# that line.
mirror() {  # log, mirrored obj, seat z, direction: 1 or 0 once it left its seat, else nothing
  grep -aE "^npc: frame [0-9]+ obj $2 pos " "$1" |
    awk -v z0="$3" -v d="$4" '($9 - z0) > 1 || ($9 - z0) < -1 {printf "%d", (($9 - z0) * d > 0); exit}'
}
left() { [ -n "$(mirror "$@")" ]; }
wait_until "the host's mirror of member 1 to leave its seat" left "$work/host.log" 1 3000 -1
check "the host's mirror of member 1 flies its seat's heading" 1 "$(mirror "$work/host.log" 1 3000 -1)"
wait_until "the client's mirror of member 0 to leave its seat" left "$work/client.log" 0 0 1
check "the client's mirror of member 0 flies its seat's heading" 1 "$(mirror "$work/client.log" 0 0 1)"
wait_line "$work/host.log" '^event: frame [0-9]+ member 0 sees member 1 ready$' "$host"
check "the host sees member 1 ready" 0 $?
# The host's pilot fires a missile 2.5 s after it sees the client's aircraft, once the mirror
# may be locked (2 s after it came into play) and the lock took it; the launch goes over the
# session and the client launches the same from its mirror of the host's aircraft, at its own.
wait_line "$work/host.log" '^event: frame [0-9]+ member 0 fired type 6 class 1 by obj 0 at obj ' "$host"
check "the host fires a missile" 0 $?
wait_line "$work/client.log" '^event: frame [0-9]+ member 1 fired type 6 class 1 by obj 0 at obj ' "$client"
check "the client sees the host's missile launched from its mirror" 0 $?
for who in host:0 client:1; do
  IFS=: read -r n m <<<"$who"
  at=$(grep -aoE "^event: frame [0-9]+ member $m fired type 6 class 1 by obj 0 at obj -?[0-9]+" "$work/$n.log" | head -1 | awk '{print $NF}')
  check "the host's missile as the $n sees it is locked on the client's aircraft" 1 "$at"
done
# The client's pad presses up (the first quick-message button) 60 frames after it sees the
# host's aircraft: its quick message goes to the session, and both hear it from its slot.
for who in client:1:$client host:0:$host; do
  IFS=: read -r n m pid <<<"$who"
  wait_line "$work/$n.log" "^event: frame [0-9]+ member $m quick message from slot 1$" "$pid"
  check "the $n hears the client's quick message" 0 $?
done
# Both stop at once: neither is left alone in the battle.
kill -INT "$client" "$host" 2>/dev/null
wait "$client"
check "the client exits 0" 0 $?
client=
wait "$host"
check "the host exits 0" 0 $?
host=
stop_hub
lacks=$(grep -acE 'entered mode "NetworkError"' "$work/host.log" "$work/client.log" | awk -F: '{s+=$2} END {print s+0}')
check "neither process reaches the network error" 0 "$lacks"
# Neither refuses a record of the other: with no forger in the room every record is legitimate.
refused=$(grep -acE '^online: refused ' "$work/host.log" "$work/client.log" | awk -F: '{s+=$2} END {print s+0}')
check "neither process refuses a record of the other" 0 "$refused"
if [ "$fail" != 0 ]; then report; fi
exit "$fail"
